// The picture of a window's WM_HINTS icon pixmap and mask, for windows that give no _NET_WM_ICON.
#pragma once

#include <optional>

#include "platform/pixmap_picture.hpp"
#include "platform/xcb/x11_connection.hpp"

namespace pavrin_lib::platform::xcb {

// Two round trips: both geometries, then both images. None when a pixmap is gone, too large or of a
// kind the screen has no true-colour visual for.
std::optional<WindowIcon> read_hint_icon(const X11Connection& conn, const IconHints& hints);

}  // namespace pavrin_lib::platform::xcb
