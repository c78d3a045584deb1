// A descriptor that wakes a thread waiting in poll() on another one: an owned eventfd.
#pragma once

#include "os/unique_fd.hpp"

namespace pavrin_lib::shell {

class WakeSignal {
 public:
  // False when the kernel gives no descriptor.
  bool open();
  // From any thread; wakes are counted, so none is lost before the waiter gets there.
  void wake() const;
  // Waits until `fd` is readable, a wake came or `timeout_ms` passed (-1: no limit), and takes
  // the wakes. False when waiting itself failed (not for a signal), so the caller stops.
  bool wait_with(int fd, int timeout_ms);

 private:
  os::UniqueFd fd_;
};

}  // namespace pavrin_lib::shell
