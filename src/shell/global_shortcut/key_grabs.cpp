// Chooses the key grabs for the session: kglobalaccel in a Wayland session that has it, X11 otherwise.
#include "shell/global_shortcut/key_grabs.hpp"

#include "os/wayland_session.hpp"
#include "shell/global_shortcut/grabber.hpp"
#include "shell/global_shortcut/kglobalaccel_grabber.hpp"

namespace pavrin_lib::shell {

std::expected<std::unique_ptr<KeyGrabs>, std::string> start_key_grabs(const AppConfig& config,
                                                                      KeyGrabs::Listener listener) {
  if (os::wayland_session() && KGlobalAccelGrabber::offered()) {
    auto grabber = KGlobalAccelGrabber::start(config.identifier, config.product_name, std::move(listener));
    if (!grabber) return std::unexpected(grabber.error());
    return std::unique_ptr<KeyGrabs>(std::move(*grabber));
  }
  auto grabber = ShortcutGrabber::start(std::move(listener));
  if (!grabber) return std::unexpected(grabber.error());
  return std::unique_ptr<KeyGrabs>(std::move(*grabber));
}

}  // namespace pavrin_lib::shell
