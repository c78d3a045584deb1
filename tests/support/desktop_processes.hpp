// What both private desktops do with the programs they start: read the first line one tells, and
// end what their programs left running.
#pragma once

#include <chrono>
#include <string>

namespace pavrin_test {

// The first line the descriptor delivers within the time; throws naming `what` when none comes.
std::string first_line(int fd, std::chrono::milliseconds timeout, const std::string& what);

// Ends this process's children that no ChildProcess owns: with this process as their subreaper,
// those are what the desktop's programs left behind (KWin starts a copy of itself after a crash,
// which would take the next desktop on the same display number; KWin also starts the program it is
// given and leaves it running).
void end_left_behind();

}  // namespace pavrin_test
