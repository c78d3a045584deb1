// What the global-shortcut plugin grabs keys through, and the choice between X11 and KDE's kglobalaccel.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/app_config.hpp"
#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {

class KeyGrabs {
 public:
  // Called on the grabs' own thread: once when a grabbed shortcut goes down (however long it is
  // held) and once when its key comes up.
  using Listener = std::function<void(const Shortcut& shortcut, bool pressed)>;

  virtual ~KeyGrabs() = default;
  // All or nothing: when one shortcut cannot be grabbed, none of these stays grabbed.
  virtual std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts) = 0;
  virtual void ungrab(const std::vector<Shortcut>& shortcuts) = 0;
};

// A Wayland session (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland) whose session bus has KDE's
// kglobalaccel gets it, under the application's identifier: there X key grabs reach only
// XWayland's own windows. Everywhere else, the X server's key grabs.
std::expected<std::unique_ptr<KeyGrabs>, std::string> start_key_grabs(const AppConfig& config,
                                                                      KeyGrabs::Listener listener);

}  // namespace pavrin_lib::shell
