// Requests that concern workspaces: hiding a window on another one, moving a window to one (the
// user's, for a restore), and showing a hidden window again on the one it was hidden from.
#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

Result iconify_window_elsewhere(const X11Connection& conn, WindowId window) {
  if (auto sent = iconify_window(conn, window); !sent) return sent;
  return send_client_message(conn, window, conn.atoms().net_wm_state, kStateAdd, conn.atoms().net_wm_state_hidden, 0,
                             kSourceApplication, 0);
}

Result move_to_workspace(const X11Connection& conn, const Workspaces&, WindowId window, std::uint32_t desktop) {
  return send_client_message(conn, window, conn.workspace_atoms().wm_desktop, desktop, kSourceUser, 0, 0, 0);
}

Result bring_to_current_workspace(const X11Connection& conn, const Workspaces& workspaces, WindowId window) {
  if (!workspaces.elsewhere(window_desktop(conn, workspaces, window))) return {};
  return move_to_workspace(conn, workspaces, window, *workspaces.current);
}

std::expected<bool, std::string> show_where_hidden(const X11Connection& conn, const Workspaces& workspaces,
                                                   WindowId window, std::optional<std::uint32_t> hidden_from) {
  auto desktop = window_desktop(conn, workspaces, window);
  // Moved while hidden (by the user through a pager, or by a window manager that gathers iconified
  // windows); a workspace that was removed since cannot take it back.
  if (hidden_from && desktop && *desktop != kAllWorkspaces && *desktop != *hidden_from &&
      *hidden_from < workspaces.count) {
    if (auto moved = move_to_workspace(conn, workspaces, window, *hidden_from); !moved) {
      return std::unexpected(moved.error());
    }
    desktop = hidden_from;
  }
  if (workspaces.elsewhere(desktop)) {
    // The state request first: once the window is no longer iconic the map request is nothing new
    // to the window manager, which otherwise may take it as the window asking to be shown to the user.
    if (auto shown = send_client_message(conn, window, conn.atoms().net_wm_state, kStateRemove,
                                         conn.atoms().net_wm_state_hidden, 0, kSourceApplication, 0);
        !shown) {
      return std::unexpected(shown.error());
    }
    if (auto mapped = send_map_window_quietly(conn, window); !mapped) return std::unexpected(mapped.error());
    return false;
  }
  if (auto mapped = send_map_window_quietly(conn, window); !mapped) return std::unexpected(mapped.error());
  return true;
}

}  // namespace pavrin_lib::platform::xcb
