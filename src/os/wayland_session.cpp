// Whether the session is Wayland, read from the environment the session sets.
#include "os/wayland_session.hpp"

#include <cstdlib>
#include <string_view>

namespace pavrin_lib::os {

bool wayland_session() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (wayland_display && *wayland_display) return true;
  const char* session_type = std::getenv("XDG_SESSION_TYPE");
  return session_type && std::string_view(session_type) == "wayland";
}

}  // namespace pavrin_lib::os
