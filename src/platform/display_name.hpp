// Which X display and screen $DISPLAY names, written the same way whatever spelling it uses.
#pragma once

#include <expected>
#include <string>

namespace pavrin_lib::platform {

struct DisplayName {
  std::string display;  // "host:number", empty host for the local server (":0" and "unix:0" alike)
  int screen = 0;

  bool operator==(const DisplayName&) const = default;
};

// $DISPLAY parsed without connecting; fails when it is unset or malformed.
std::expected<DisplayName, std::string> current_display_name();

}  // namespace pavrin_lib::platform
