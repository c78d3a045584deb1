// The xcb backend of the window-control interface: one X11Connection per session.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/display_name.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::platform::xcb {

// Connects to $DISPLAY and interns the connection's atoms (open_x11_connection); its texts are the
// connection's failures.
std::expected<std::unique_ptr<WindowControl>, std::string> open_xcb_window_control();

// $DISPLAY as xcb reads it (platform::current_display_name on an X desktop).
std::expected<DisplayName, std::string> x11_display_name();

}  // namespace pavrin_lib::platform::xcb
