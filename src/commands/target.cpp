// Reads a window id and opens the command's own X connection, in that order.
#include "commands/target.hpp"

namespace pavrin_lib::commands {

std::expected<Target, std::string> window_target(const std::string& id_text) {
  auto window = platform::parse_window_id(id_text);
  if (!window) return std::unexpected(window.error());
  auto conn = platform::open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  return Target{*window, std::move(*conn)};
}

}  // namespace pavrin_lib::commands
