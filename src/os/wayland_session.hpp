// Whether the desktop session is a Wayland one, where X11 reaches only XWayland's programs.
#pragma once

namespace pavrin_lib::os {

// WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland".
bool wayland_session();

}  // namespace pavrin_lib::os
