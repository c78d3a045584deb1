// The one Xlib error handler of the process, handing each of our connections' errors to its owner.
#include "shell/xlib/xlib_error_router.hpp"

#include <algorithm>

namespace pavrin_lib::shell {

XlibErrorRouter& XlibErrorRouter::instance() {
  static XlibErrorRouter router;
  return router;
}

void XlibErrorRouter::route(const Xlib& x, Display* display, Sink sink) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [&](const auto& entry) { return entry.first == display; });
  sinks_.emplace_back(display, std::move(sink));
  // Installed once: a second installation would find our own handler as "previous" and loop.
  if (!installed_) {
    previous_ = x.set_error_handler(&XlibErrorRouter::handle);
    installed_ = true;
  }
}

void XlibErrorRouter::forget(Display* display) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [&](const auto& entry) { return entry.first == display; });
}

int XlibErrorRouter::handle(Display* display, XErrorEvent* event) {
  XlibErrorRouter& router = instance();
  Sink sink;
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(router.mutex_);
    auto found = std::ranges::find_if(router.sinks_, [&](const auto& entry) { return entry.first == display; });
    if (found != router.sinks_.end()) {
      sink = found->second;
    } else {
      previous = router.previous_;
    }
  }
  if (sink) {
    sink(*event);
    return 0;
  }
  return previous ? previous(display, event) : 0;
}

}  // namespace pavrin_lib::shell
