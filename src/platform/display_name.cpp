// The name a Wayland compositor's desktop goes by in the journal.
#include "platform/display_name.hpp"

#include <cstdlib>

namespace pavrin_lib::platform {

DisplayName wayland_display_name() {
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  return DisplayName{std::string("wayland:") + (socket && *socket ? socket : "wayland-0"), 0};
}

}  // namespace pavrin_lib::platform
