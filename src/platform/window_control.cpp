// The one place that chooses which backend carries out window control: KWin through our script in
// a KWin Wayland session, a wlroots compositor's toplevel list in another Wayland session that has
// one, the X server through xcb everywhere else.
#include "platform/window_control.hpp"

#include "platform/compositor_backend.hpp"
#include "platform/display_name.hpp"
#include "platform/kwin/kwin_backend.hpp"
#include "platform/wlroots/wlroots_backend.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/xcb_window_control.hpp"

namespace pavrin_lib::platform {

namespace {

// The compositor's backend in use lives as long as the scope run() holds; commands reach it from
// free functions because a window-control session is opened wherever a command needs one. Set
// before the loop starts and cleared after it ends, so no thread sees it change. None on X11.
CompositorBackend*& compositor_in_use() {
  static CompositorBackend* backend = nullptr;
  return backend;
}

class CompositorScope final : public WindowControlScope {
 public:
  explicit CompositorScope(std::unique_ptr<CompositorBackend> backend) : backend_(std::move(backend)) {
    compositor_in_use() = backend_.get();
  }
  ~CompositorScope() override { compositor_in_use() = nullptr; }

 private:
  std::unique_ptr<CompositorBackend> backend_;
};

class XcbScope final : public WindowControlScope {};

// The first compositor backend that starts here; KWin is asked first, since it offers everything.
std::unique_ptr<CompositorBackend> start_compositor_backend() {
  if (auto kwin = kwin::KWinBackend::start()) return std::move(*kwin);
  if (auto wlroots = wlroots::WlrootsBackend::start()) return std::move(*wlroots);
  return nullptr;
}

}  // namespace

std::unique_ptr<WindowControlScope> begin_window_control() {
  // Without a compositor backend (or when it cannot start) XWayland's windows are still ours to offer.
  if (!compositor_in_use() && wayland_session()) {
    if (auto backend = start_compositor_backend()) return std::make_unique<CompositorScope>(std::move(backend));
  }
  return std::make_unique<XcbScope>();
}

Backend window_control_backend() {
  auto* compositor = compositor_in_use();
  return compositor ? compositor->kind() : Backend::Xcb;
}

std::unique_ptr<WindowEventsSubscription> listen_window_events(std::function<void()> changed) {
  auto* compositor = compositor_in_use();
  return compositor ? compositor->listen(std::move(changed)) : nullptr;
}

std::expected<std::unique_ptr<WindowControl>, std::string> open_window_control() {
  if (auto* compositor = compositor_in_use()) return compositor->open_session();
  return xcb::open_xcb_window_control();
}

std::expected<std::vector<WindowInfo>, std::string> list_client_windows() {
  if (auto* compositor = compositor_in_use()) return compositor->list_client_windows();
  return xcb::list_client_windows();
}

std::expected<DisplayName, std::string> current_display_name() {
  if (compositor_in_use()) return wayland_display_name();
  return xcb::x11_display_name();
}

}  // namespace pavrin_lib::platform
