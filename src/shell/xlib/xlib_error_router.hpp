// The one Xlib error handler of the process, handing each of our connections' errors to its owner.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <mutex>
#include <vector>

#include "shell/xlib/xlib_library.hpp"

namespace pavrin_lib::shell {

// Xlib keeps a single process-wide error handler without user data. Each facility's own
// connection registers here with what to do with its errors; errors of every other connection
// (the toolkit's) go on to the handler that was installed before the first registration.
class XlibErrorRouter {
 public:
  using Sink = std::function<void(const XErrorEvent&)>;

  static XlibErrorRouter& instance();

  // The sink runs on whichever thread made the failing request on `display`, without the
  // router's lock held; it must not call Xlib.
  void route(const Xlib& x, Display* display, Sink sink);
  void forget(Display* display);

 private:
  XlibErrorRouter() = default;
  static int handle(Display* display, XErrorEvent* event);

  std::mutex mutex_;
  std::vector<std::pair<Display*, Sink>> sinks_;
  bool installed_ = false;
  XErrorHandler previous_ = nullptr;
};

}  // namespace pavrin_lib::shell
