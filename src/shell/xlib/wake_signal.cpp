// A descriptor that wakes a thread waiting in poll() on another one: an owned eventfd.
#include "shell/xlib/wake_signal.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace pavrin_lib::shell {

bool WakeSignal::open() {
  fd_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  return static_cast<bool>(fd_);
}

void WakeSignal::wake() const {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(fd_.get(), &one, sizeof one);
}

bool WakeSignal::wait_with(int fd, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {fd_.get(), POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) return false;
  if (fds[1].revents & POLLIN) {
    std::uint64_t count = 0;
    [[maybe_unused]] auto got = read(fd_.get(), &count, sizeof count);
  }
  return true;
}

}  // namespace pavrin_lib::shell
