// What lives as long as the program uses a wlroots compositor: the connection, the thread that reads
// its events, the toplevels as their done events left them, and the ids of this run.
#include "platform/wlroots/wlroots_backend.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>

#include "os/process_identity.hpp"
#include "platform/text.hpp"
#include "platform/window_id.hpp"

namespace pavrin_lib::platform::wlroots {

void DisplayDeleter::operator()(wl_display* display) const noexcept { wl_display_disconnect(display); }
void RegistryDeleter::operator()(wl_registry* registry) const noexcept { wl_registry_destroy(registry); }
void SeatDeleter::operator()(wl_seat* seat) const noexcept { wl_seat_destroy(seat); }
void ManagerDeleter::operator()(zwlr_foreign_toplevel_manager_v1* manager) const noexcept {
  zwlr_foreign_toplevel_manager_v1_destroy(manager);
}
void HandleDeleter::operator()(zwlr_foreign_toplevel_handle_v1* handle) const noexcept {
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

// The protocol's events change `pending`; done makes them current, as the protocol asks.
struct WlrootsBackend::Toplevel {
  WlrootsBackend* backend = nullptr;
  std::unique_ptr<zwlr_foreign_toplevel_handle_v1, HandleDeleter> handle;
  ToplevelRecord pending;
  ToplevelRecord current;
  bool announced = false;  // a first done has come
};

namespace {

// The highest version whose events we listen to all of.
constexpr std::uint32_t kManagerVersion = 3;

// Nothing may be thrown back into libwayland; a listener that fails (out of memory) drops the event.
template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

WlrootsBackend::Toplevel& toplevel_of(void* data) { return *static_cast<WlrootsBackend::Toplevel*>(data); }

void on_title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  guarded([&] { toplevel_of(data).pending.title = title ? title : ""; });
}
void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id) {
  guarded([&] { toplevel_of(data).pending.app_id = app_id ? app_id : ""; });
}
void on_output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void on_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  auto& pending = toplevel_of(data).pending;
  pending.activated = false;
  pending.minimized = false;
  const auto* first = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (first[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) pending.activated = true;
    if (first[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) pending.minimized = true;
  }
}
void on_done(void* data, zwlr_foreign_toplevel_handle_v1*) {
  auto& toplevel = toplevel_of(data);
  toplevel.backend->on_done(toplevel);
}
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
  auto& toplevel = toplevel_of(data);
  toplevel.backend->on_closed(toplevel);
}
void on_parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
    .title = on_title,
    .app_id = on_app_id,
    .output_enter = on_output,
    .output_leave = on_output,
    .state = on_state,
    .done = on_done,
    .closed = on_closed,
    .parent = on_parent,
};

void on_manager_toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  static_cast<WlrootsBackend*>(data)->on_toplevel(handle);
}
void on_manager_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{
    .toplevel = on_manager_toplevel,
    .finished = on_manager_finished,
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* backend = static_cast<WlrootsBackend*>(data);
  const std::string_view offered = interface;
  if (offered == wl_seat_interface.name) {
    backend->on_seat(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
  } else if (offered == zwlr_foreign_toplevel_manager_v1_interface.name) {
    backend->on_manager(static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion))));
  }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{.global = on_global, .global_remove = on_global_remove};

std::optional<std::string> process_name(std::uint32_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace

class WlrootsBackend::Subscription final : public WindowEventsSubscription {
 public:
  Subscription(WlrootsBackend& backend, std::uint64_t key) : backend_(backend), key_(key) {}
  ~Subscription() override {
    std::lock_guard lock(backend_.listeners_mutex_);
    backend_.listeners_.erase(key_);
  }

 private:
  WlrootsBackend& backend_;
  std::uint64_t key_;
};

std::expected<std::unique_ptr<WlrootsBackend>, std::string> WlrootsBackend::start() {
  std::unique_ptr<WlrootsBackend> backend(new WlrootsBackend());
  backend->display_.reset(wl_display_connect(nullptr));
  if (!backend->display_) return std::unexpected(std::string(kWlrootsUnreachableText));
  wl_display* display = backend->display_.get();
  backend->registry_.reset(wl_display_get_registry(display));
  wl_registry_add_listener(backend->registry_.get(), &kRegistryListener, backend.get());
  // The first round trip binds the globals, the second brings every toplevel with its first done.
  if (wl_display_roundtrip(display) < 0) return std::unexpected(std::string(kWlrootsUnreachableText));
  if (!backend->manager_) return std::unexpected(std::string(kWlrootsNoToplevelListText));
  if (wl_display_roundtrip(display) < 0) return std::unexpected(std::string(kWlrootsUnreachableText));

  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0) {
    const auto pid = static_cast<std::uint32_t>(peer.pid);
    if (auto started = os::process_start_time(pid)) {
      backend->server_token_ = "wayland:" + os::boot_id() + ":" + std::to_string(pid) + ":" + std::to_string(*started);
    }
    backend->compositor_name_ = process_name(pid);
  }

  backend->wake_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!backend->wake_) return std::unexpected(std::string(kWlrootsUnreachableText));
  backend->events_ = std::thread([raw = backend.get()] { raw->run_events(); });
  return backend;
}

WlrootsBackend::~WlrootsBackend() {
  if (events_.joinable()) {
    const std::uint64_t one = 1;
    if (write(wake_.get(), &one, sizeof one) < 0) std::abort();  // the thread could never be ended
    events_.join();
  }
  std::lock_guard lock(mutex_);
  toplevels_.clear();
  manager_.reset();
  seat_.reset();
  registry_.reset();
}

void WlrootsBackend::run_events() {
  wl_display* display = display_.get();
  for (;;) {
    bool failed = false;
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        failed = true;
        break;
      }
    }
    if (failed) break;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      break;
    }
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      wl_display_cancel_read(display);
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) {
      wl_display_cancel_read(display);
      return;
    }
    if (fds[0].revents != 0) {
      if (wl_display_read_events(display) < 0) break;
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) break;
  }
  {
    std::lock_guard lock(mutex_);
    lost_ = true;
  }
  changed_.notify_all();
  notify();
}

void WlrootsBackend::on_seat(wl_seat* seat) {
  std::lock_guard lock(mutex_);
  // Activation names a seat; the first is the user's.
  if (seat_) wl_seat_destroy(seat);
  else seat_.reset(seat);
}

void WlrootsBackend::on_manager(zwlr_foreign_toplevel_manager_v1* manager) {
  std::lock_guard lock(mutex_);
  if (manager_) {
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    return;
  }
  manager_.reset(manager);
  zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, this);
}

void WlrootsBackend::on_toplevel(zwlr_foreign_toplevel_handle_v1* handle) {
  std::unique_ptr<zwlr_foreign_toplevel_handle_v1, HandleDeleter> owned(handle);
  guarded([&] {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->backend = this;
    std::lock_guard lock(mutex_);
    // Ids are handed out in order; 0 is no window.
    while (next_id_ == 0 || toplevels_.contains(next_id_)) ++next_id_;
    toplevel->pending.id = toplevel->current.id = next_id_++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, toplevel.get());
    toplevel->handle = std::move(owned);
    toplevels_.emplace(toplevel->current.id, std::move(toplevel));
  });
}

void WlrootsBackend::on_done(Toplevel& toplevel) {
  guarded([&] {
    {
      std::lock_guard lock(mutex_);
      toplevel.current = toplevel.pending;
      toplevel.announced = true;
    }
    changed_.notify_all();
    notify();
  });
}

void WlrootsBackend::on_closed(Toplevel& toplevel) {
  guarded([&] {
    {
      std::lock_guard lock(mutex_);
      toplevels_.erase(toplevel.current.id);
    }
    changed_.notify_all();
    notify();
  });
}

void WlrootsBackend::notify() {
  std::lock_guard lock(listeners_mutex_);
  for (auto& [key, listener] : listeners_) guarded(listener);
}

std::unique_ptr<WindowEventsSubscription> WlrootsBackend::listen(std::function<void()> listener) {
  std::lock_guard lock(listeners_mutex_);
  const auto key = next_listener_++;
  listeners_.emplace(key, std::move(listener));
  return std::make_unique<Subscription>(*this, key);
}

std::unique_ptr<WindowControl> WlrootsBackend::open_session() { return open_wlroots_session(*this); }

std::expected<std::vector<ToplevelRecord>, std::string> WlrootsBackend::records() {
  std::lock_guard lock(mutex_);
  if (lost_) return std::unexpected(std::string(kWlrootsConnectionLostText));
  std::vector<ToplevelRecord> records;
  for (const auto& [id, toplevel] : toplevels_) {
    if (toplevel->announced) records.push_back(toplevel->current);
  }
  return records;
}

std::expected<ToplevelRecord, std::string> WlrootsBackend::record(WindowId window) {
  std::lock_guard lock(mutex_);
  if (lost_) return std::unexpected(std::string(kWlrootsConnectionLostText));
  auto found = toplevels_.find(window);
  if (found == toplevels_.end() || !found->second->announced) {
    return std::unexpected(std::string(kSelectedWindowClosedText));
  }
  return found->second->current;
}

Result WlrootsBackend::activate(WindowId window) {
  std::unique_lock lock(mutex_);
  if (lost_) return std::unexpected(std::string(kWlrootsConnectionLostText));
  auto found = toplevels_.find(window);
  if (found == toplevels_.end()) return std::unexpected(std::string(kSelectedWindowClosedText));
  if (!seat_) return std::unexpected(std::string(kWlrootsNoSeatText));
  zwlr_foreign_toplevel_handle_v1_activate(found->second->handle.get(), seat_.get());
  wl_display_flush(display_.get());
  // The compositor answers with the toplevel's new state; closing or losing it also ends the wait.
  const bool settled = changed_.wait_for(lock, kActivatePatience, [&] {
    auto now = toplevels_.find(window);
    return lost_ || now == toplevels_.end() || now->second->current.activated;
  });
  if (lost_) return std::unexpected(std::string(kWlrootsConnectionLostText));
  if (!toplevels_.contains(window)) return std::unexpected(std::string(kSelectedWindowClosedText));
  if (!settled) return std::unexpected(std::string(kWlrootsNotActivatedText));
  return {};
}

bool own_window(const ToplevelRecord& record) {
  // The protocol names no process. GTK names a native window after the program (its prgname, our
  // executable's name), so a window with our executable's name as its app id is taken as ours.
  std::error_code error;
  const auto own = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
  return !error && !own.empty() && record.app_id == own;
}

std::expected<std::vector<WindowInfo>, std::string> WlrootsBackend::list_client_windows() {
  auto all = records();
  if (!all) return std::unexpected(all.error());
  std::vector<WindowInfo> windows;
  for (const auto& record : *all) {
    // As on X11, a minimised window is not open. The protocol names no process, so no program path.
    if (record.minimized || own_window(record)) continue;
    WindowInfo info;
    info.id = format_window_id(record.id);
    info.title = displayed_title(record.title);
    windows.push_back(std::move(info));
  }
  sort_by_title(windows);
  return windows;
}

}  // namespace pavrin_lib::platform::wlroots
