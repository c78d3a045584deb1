// desktop_workspaces: the workspace the user is on and what the workspaces are called, read with
// every listing, since the user switches workspaces far more often than anything desktop_facts tells.
#include "commands/commands.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::commands {

CommandResult desktop_workspaces(const Args&) {
  auto conn = platform::open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  auto workspaces = platform::read_workspaces(*conn);
  if (!workspaces) return std::unexpected(workspaces.error());
  return shell::Json{
      {"count", workspaces->count},
      {"current", workspaces->current ? shell::Json(*workspaces->current) : shell::Json(nullptr)},
      {"names", workspaces->names},
  };
}

}  // namespace pavrin_lib::commands
