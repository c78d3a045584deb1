// desktop_workspaces: the workspace the user is on and what the workspaces are called, read with
// every listing, since the user switches workspaces far more often than anything desktop_facts tells.
#include "commands/commands.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

CommandResult desktop_workspaces(const Args&) {
  auto control = platform::open_window_control();
  if (!control) return std::unexpected(control.error());
  auto workspaces = (*control)->read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());
  return shell::Json{
      {"count", workspaces->count},
      {"current", workspaces->current ? shell::Json(*workspaces->current) : shell::Json(nullptr)},
      {"names", workspaces->names},
  };
}

}  // namespace pavrin_lib::commands
