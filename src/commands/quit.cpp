// quit: the page's way to end the program, for desktops where no tray icon can be seen.
#include "commands/commands.hpp"

namespace pavrin_lib::commands {

// The same request as the tray's quit item: the loop ends, and the run-event handler's exit pass
// puts every changed window back before the process ends with 0. The answer goes out first.
CommandResult quit(const Args&, shell::ShellHandle& app) {
  app.exit(0);
  return nullptr;
}

}  // namespace pavrin_lib::commands
