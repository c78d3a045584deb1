// The first two steps of every command that names a window: read its id, then reach the X server.
#pragma once

#include <expected>
#include <string>

#include "platform/window_id.hpp"
#include "platform/x11_connection.hpp"

namespace pavrin_lib::commands {

struct Target {
  platform::WindowId window;
  platform::X11Connection conn;
};

// A bad id is answered before any connection is tried.
std::expected<Target, std::string> window_target(const std::string& id_text);

}  // namespace pavrin_lib::commands
