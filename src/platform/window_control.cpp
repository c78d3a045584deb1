// The one place that chooses which backend carries out window control: KWin through our script in
// a KWin Wayland session, a wlroots compositor's toplevel list in another Wayland session that has
// one, the X server through xcb everywhere else.
#include "platform/window_control.hpp"

#include "platform/kwin/kwin_backend.hpp"
#include "platform/wlroots/wlroots_backend.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/xcb_window_control.hpp"

namespace pavrin_lib::platform {

namespace {

// The backend in use lives as long as the scope run() holds; commands reach it from free functions
// because a window-control session is opened wherever a command needs one. Set before the loop
// starts and cleared after it ends, so no thread sees it change.
kwin::KWinBackend*& kwin_in_use() {
  static kwin::KWinBackend* backend = nullptr;
  return backend;
}

class KWinScope final : public WindowControlScope {
 public:
  explicit KWinScope(std::unique_ptr<kwin::KWinBackend> backend) : backend_(std::move(backend)) {
    kwin_in_use() = backend_.get();
  }
  ~KWinScope() override { kwin_in_use() = nullptr; }

 private:
  std::unique_ptr<kwin::KWinBackend> backend_;
};

// The same for a wlroots compositor (sway), chosen when KWin is not there.
wlroots::WlrootsBackend*& wlroots_in_use() {
  static wlroots::WlrootsBackend* backend = nullptr;
  return backend;
}

class WlrootsScope final : public WindowControlScope {
 public:
  explicit WlrootsScope(std::unique_ptr<wlroots::WlrootsBackend> backend) : backend_(std::move(backend)) {
    wlroots_in_use() = backend_.get();
  }
  ~WlrootsScope() override { wlroots_in_use() = nullptr; }

 private:
  std::unique_ptr<wlroots::WlrootsBackend> backend_;
};

class XcbScope final : public WindowControlScope {};

class KWinEvents final : public WindowEventsSubscription {
 public:
  explicit KWinEvents(std::unique_ptr<kwin::KWinLink::Subscription> subscription)
      : subscription_(std::move(subscription)) {}

 private:
  std::unique_ptr<kwin::KWinLink::Subscription> subscription_;
};

}  // namespace

std::unique_ptr<WindowControlScope> begin_window_control() {
  if (!kwin_in_use() && wayland_session()) {
    // Without KWin (or when our script cannot run there) XWayland's windows are still ours to offer.
    if (auto backend = kwin::KWinBackend::start()) return std::make_unique<KWinScope>(std::move(*backend));
  }
  if (!kwin_in_use() && !wlroots_in_use() && wayland_session()) {
    if (auto backend = wlroots::WlrootsBackend::start()) return std::make_unique<WlrootsScope>(std::move(*backend));
  }
  return std::make_unique<XcbScope>();
}

Backend window_control_backend() {
  if (wlroots_in_use()) return Backend::Wlroots;
  return kwin_in_use() ? Backend::KWin : Backend::Xcb;
}

std::unique_ptr<WindowEventsSubscription> listen_window_events(std::function<void()> changed) {
  if (auto* wlroots = wlroots_in_use()) return wlroots->listen(std::move(changed));
  if (!kwin_in_use()) return nullptr;
  return std::make_unique<KWinEvents>(kwin_in_use()->listen([changed = std::move(changed)](std::string_view) { changed(); }));
}

std::expected<std::unique_ptr<WindowControl>, std::string> open_window_control() {
  if (auto* kwin = kwin_in_use()) return kwin->open_session();
  if (auto* wlroots = wlroots_in_use()) return wlroots->open_session();
  return xcb::open_xcb_window_control();
}

std::expected<std::vector<WindowInfo>, std::string> list_client_windows() {
  if (auto* kwin = kwin_in_use()) return kwin->list_client_windows();
  if (auto* wlroots = wlroots_in_use()) return wlroots->list_client_windows();
  return xcb::list_client_windows();
}

std::expected<DisplayName, std::string> current_display_name() {
  if (auto* kwin = kwin_in_use()) return kwin->display_name();
  if (auto* wlroots = wlroots_in_use()) return wlroots->display_name();
  return xcb::x11_display_name();
}

}  // namespace pavrin_lib::platform
