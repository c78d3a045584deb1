// The one place that chooses which backend carries out window control: the X server through xcb,
// the only one so far. A second backend is chosen here too, from what the session offers.
#include "platform/window_control.hpp"

#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/xcb_window_control.hpp"

namespace pavrin_lib::platform {

std::expected<std::unique_ptr<WindowControl>, std::string> open_window_control() {
  return xcb::open_xcb_window_control();
}

std::expected<std::vector<WindowInfo>, std::string> list_client_windows() { return xcb::list_client_windows(); }

}  // namespace pavrin_lib::platform
