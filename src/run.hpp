// Assembles the application on the shell and runs it until it quits.
#pragma once

namespace pavrin_lib {

// Returns the event loop's exit status.
int run();

}  // namespace pavrin_lib
