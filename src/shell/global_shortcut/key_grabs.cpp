// Chooses the key grabs for the session: kglobalaccel in a Wayland session that has it, X11 otherwise.
#include "shell/global_shortcut/key_grabs.hpp"

#include <cstdlib>
#include <string_view>

#include "shell/global_shortcut/grabber.hpp"
#include "shell/global_shortcut/kglobalaccel_grabber.hpp"

namespace pavrin_lib::shell {

namespace {

bool wayland_session() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::string_view(type) == "wayland");
}

}  // namespace

std::expected<std::unique_ptr<KeyGrabs>, std::string> start_key_grabs(const AppConfig& config,
                                                                      KeyGrabs::Listener listener) {
  if (wayland_session() && KGlobalAccelGrabber::offered()) {
    auto grabber = KGlobalAccelGrabber::start(config.identifier, config.product_name, std::move(listener));
    if (!grabber) return std::unexpected(grabber.error());
    return std::unique_ptr<KeyGrabs>(std::move(*grabber));
  }
  auto grabber = ShortcutGrabber::start(std::move(listener));
  if (!grabber) return std::unexpected(grabber.error());
  return std::unique_ptr<KeyGrabs>(std::move(*grabber));
}

}  // namespace pavrin_lib::shell
