// What a Wayland compositor's backend (KWin, wlroots) offers the program beside its sessions, for
// the run it is chosen for.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_control.hpp"
#include "platform/window_info.hpp"

namespace pavrin_lib::platform {

// Held by the scope begin_window_control answers; the journal names its desktop by the Wayland
// socket (wayland_display_name).
class CompositorBackend {
 public:
  virtual ~CompositorBackend() = default;
  virtual Backend kind() const = 0;
  virtual std::unique_ptr<WindowControl> open_session() = 0;
  virtual std::expected<std::vector<WindowInfo>, std::string> list_client_windows() = 0;
  // `changed` is called on the backend's thread once per change the compositor reports.
  virtual std::unique_ptr<WindowEventsSubscription> listen(std::function<void()> changed) = 0;
};

}  // namespace pavrin_lib::platform
