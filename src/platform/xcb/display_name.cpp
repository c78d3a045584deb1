// $DISPLAY read with xcb's own parser, so it agrees with the server xcb_connect reaches.
#include "platform/xcb/xcb_window_control.hpp"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace pavrin_lib::platform::xcb {

std::expected<DisplayName, std::string> x11_display_name() {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
    return std::unexpected(std::string("no X display is named by DISPLAY"));
  }
  std::unique_ptr<char, decltype(&std::free)> owned(host, &std::free);
  std::string host_name = host != nullptr ? host : "";
  // "unix" is the local socket under another name.
  if (host_name == "unix") host_name.clear();
  return DisplayName{host_name + ":" + std::to_string(display), screen};
}

}  // namespace pavrin_lib::platform::xcb
