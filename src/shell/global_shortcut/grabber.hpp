// Key grabs on the X server's root window, watched on a thread of their own.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {

class ShortcutGrabber {
 public:
  // Called on the grabber's thread: once when a grabbed shortcut goes down (however long it is
  // held) and once when its key comes up.
  using Listener = std::function<void(const Shortcut& shortcut, bool pressed)>;

  // Opens its own connection to the display named by DISPLAY and starts the thread.
  static std::expected<std::unique_ptr<ShortcutGrabber>, std::string> start(Listener listener);
  ~ShortcutGrabber();
  ShortcutGrabber(const ShortcutGrabber&) = delete;
  ShortcutGrabber& operator=(const ShortcutGrabber&) = delete;

  // All or nothing: when one shortcut cannot be grabbed, none of these stays grabbed.
  std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts);
  void ungrab(const std::vector<Shortcut>& shortcuts);

  class Impl;

 private:
  explicit ShortcutGrabber(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pavrin_lib::shell
