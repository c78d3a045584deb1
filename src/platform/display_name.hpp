// Which display a journal was written for: the X display and screen $DISPLAY names, written the same
// way whatever spelling it uses, or a Wayland compositor's socket.
#pragma once

#include <expected>
#include <string>

namespace pavrin_lib::platform {

struct DisplayName {
  std::string display;  // "host:number", empty host for the local server (":0" and "unix:0" alike)
  int screen = 0;

  bool operator==(const DisplayName&) const = default;
};

// The display the backend in use works on: $DISPLAY parsed without connecting (fails when it is
// unset or malformed), or under a Wayland compositor's own backend its socket (wayland_display_name).
std::expected<DisplayName, std::string> current_display_name();

// "wayland:" and $WAYLAND_DISPLAY (wayland-0 when unset), for the journal of a compositor's backend.
DisplayName wayland_display_name();

}  // namespace pavrin_lib::platform
