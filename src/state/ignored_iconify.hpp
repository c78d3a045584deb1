// The window manager seen to announce iconifying and then leave a window on screen when asked to.
#pragma once

#include <mutex>
#include <optional>

#include "platform/window_id.hpp"

namespace pavrin_lib::state {

using platform::WindowId;

// Known by its _NET_SUPPORTING_WM_CHECK window (0 without one), for the rest of this run: another
// window manager taking the screen later has another check window and is asked afresh.
class IgnoredIconify {
 public:
  void remember(WindowId check_window) {
    std::lock_guard lock(mutex_);
    ignoring_ = check_window;
  }
  bool remembered(WindowId check_window) const {
    std::lock_guard lock(mutex_);
    return ignoring_ == check_window;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<WindowId> ignoring_;
};

}  // namespace pavrin_lib::state
