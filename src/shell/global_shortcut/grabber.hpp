// Key grabs on the X server's root window, watched on a thread of their own.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/global_shortcut/key_grabs.hpp"
#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {

class ShortcutGrabber final : public KeyGrabs {
 public:
  // Opens its own connection to the display named by DISPLAY and starts the thread.
  static std::expected<std::unique_ptr<ShortcutGrabber>, std::string> start(Listener listener);
  ~ShortcutGrabber() override;
  ShortcutGrabber(const ShortcutGrabber&) = delete;
  ShortcutGrabber& operator=(const ShortcutGrabber&) = delete;

  // All or nothing: when one shortcut cannot be grabbed, none of these stays grabbed.
  std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts) override;
  void ungrab(const std::vector<Shortcut>& shortcuts) override;

  class Impl;

 private:
  explicit ShortcutGrabber(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pavrin_lib::shell
