// What the user's desktop offers the program: its window manager's hints, a compositing manager,
// and whether the session is Wayland, where only X11 (XWayland) programs reach the X server.
#pragma once

#include <optional>
#include <string>

#include "os/wayland_session.hpp"
#include "platform/window_id.hpp"

namespace pavrin_lib::platform {

struct DesktopFacts {
  // _NET_WM_NAME of the window _NET_SUPPORTING_WM_CHECK names; none without an EWMH window manager.
  std::optional<std::string> window_manager;
  WindowId check_window = 0;   // that window, 0 without one
  bool client_list = false;    // _NET_SUPPORTED lists _NET_CLIENT_LIST
  bool iconify = false;        // _NET_SUPPORTED lists _NET_WM_STATE_HIDDEN or _NET_WM_ACTION_MINIMIZE
  bool always_on_top = false;  // _NET_SUPPORTED lists _NET_WM_STATE_ABOVE
  bool compositing = false;    // _NET_WM_CM_S<screen> has an owner
};

// WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland".
using os::wayland_session;

}  // namespace pavrin_lib::platform
