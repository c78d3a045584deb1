// Assembles the application: facilities, shared state, commands, setup hook, listeners, exit pass.
#include "run.hpp"

namespace pavrin_lib {

int run() { return 0; }

}  // namespace pavrin_lib
