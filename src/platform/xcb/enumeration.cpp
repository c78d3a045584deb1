// The list of client windows a user would call open, on every workspace: the window manager's list,
// filtered and sorted.
#include <algorithm>

#include <unistd.h>

#include "platform/text.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// _NET_CLIENT_LIST, or the stacking list only when the first one is empty; never both merged.
std::expected<std::vector<std::uint32_t>, std::string> read_client_list(const X11Connection& conn) {
  auto clients = read_property_u32_list(conn, conn.root(), conn.atoms().net_client_list, kAtomWindow);
  if (!clients) return clients;
  if (!clients->empty()) return clients;
  auto stacking = read_property_u32_list(conn, conn.root(), conn.atoms().net_client_list_stacking, kAtomWindow);
  if (!stacking) return stacking;
  if (stacking->empty()) return std::unexpected(std::string(kNoClientListText));
  return stacking;
}

}  // namespace

std::expected<std::vector<WindowInfo>, std::string> list_client_windows() {
  auto conn = open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  auto list = read_client_list(*conn);
  if (!list) return std::unexpected(list.error());

  auto furniture = intern_furniture_atoms(*conn);
  if (!furniture) return std::unexpected(furniture.error());
  auto workspaces = read_workspaces(*conn);
  if (!workspaces) return std::unexpected(workspaces.error());

  const auto own_pid = static_cast<std::uint32_t>(getpid());
  std::vector<WindowInfo> windows;
  for (WindowId window : *list) {
    const auto desktop = window_desktop(*conn, *workspaces, window);
    // Windows on the workspaces not shown are open too, though most window managers unmap them.
    auto openness = window_openness(*conn, *workspaces, window, desktop);
    if (!openness || *openness == Openness::NotOpen) continue;
    // Panels and the desktop cannot be hidden, so they are not offered, as task lists do.
    if (is_desktop_furniture(*conn, *furniture, window)) continue;
    auto info = inspect_window(*conn, window);
    if (!info || info->process_id == own_pid) continue;
    note_workspace(*info, *workspaces, desktop);
    windows.push_back(std::move(*info));
  }
  sort_by_title(windows);
  return windows;
}

}  // namespace pavrin_lib::platform::xcb
