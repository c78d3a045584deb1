// The wlroots backend of the window-control interface: every toplevel a wlroots compositor (sway)
// announces through zwlr_foreign_toplevel_manager_v1, listed and activated, on a connection of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "os/unique_fd.hpp"
#include "platform/compositor_backend.hpp"
#include "platform/window_control.hpp"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace pavrin_lib::platform::wlroots {

inline constexpr std::string_view kWlrootsUnreachableText = "无法连接 Wayland 合成器。";
inline constexpr std::string_view kWlrootsNoToplevelListText = "这个 Wayland 合成器不提供窗口列表（zwlr_foreign_toplevel_manager_v1）。";
inline constexpr std::string_view kWlrootsConnectionLostText = "与 Wayland 合成器的连接已经断开。";
inline constexpr std::string_view kWlrootsNoSeatText = "这个 Wayland 合成器没有座位（wl_seat），无法激活窗口。";
inline constexpr std::string_view kWlrootsNotActivatedText = "Wayland 合成器没有激活这个窗口。";
inline constexpr std::string_view kWlrootsNoMinimiseText = "这个 Wayland 合成器不支持最小化窗口。";
inline constexpr std::string_view kWlrootsNoAboveText = "这个 Wayland 合成器不支持窗口置顶。";
inline constexpr std::string_view kWlrootsNoOpacityText = "这个 Wayland 合成器不支持设置窗口透明度。";

// How long an activation may take before the compositor counts as having declined it.
inline constexpr std::chrono::milliseconds kActivatePatience{1000};

// One toplevel as its last done event left it.
struct ToplevelRecord {
  WindowId id = 0;
  std::string title;
  std::string app_id;
  bool activated = false;
  bool minimized = false;
};

struct DisplayDeleter {
  void operator()(wl_display* display) const noexcept;
};
struct RegistryDeleter {
  void operator()(wl_registry* registry) const noexcept;
};
struct SeatDeleter {
  void operator()(wl_seat* seat) const noexcept;
};
struct ManagerDeleter {
  void operator()(zwlr_foreign_toplevel_manager_v1* manager) const noexcept;
};
struct HandleDeleter {
  void operator()(zwlr_foreign_toplevel_handle_v1* handle) const noexcept;
};

// Lives as long as the program uses the compositor: the connection, its event thread, the toplevels
// and the ids given out in this run.
class WlrootsBackend final : public CompositorBackend {
 public:
  // Fails with kWlrootsNoToplevelListText when the compositor does not offer the manager.
  static std::expected<std::unique_ptr<WlrootsBackend>, std::string> start();
  ~WlrootsBackend() override;
  WlrootsBackend(const WlrootsBackend&) = delete;
  WlrootsBackend& operator=(const WlrootsBackend&) = delete;

  Backend kind() const override { return Backend::Wlroots; }
  std::unique_ptr<WindowControl> open_session() override;
  std::expected<std::vector<WindowInfo>, std::string> list_client_windows() override;

  // Called on the event thread once per change the compositor reports (a toplevel opened, changed
  // or closed); listeners are kept until the returned handle goes, and the backend must outlive it.
  std::unique_ptr<WindowEventsSubscription> listen(std::function<void()> listener) override;

  // For the sessions.
  std::expected<std::vector<ToplevelRecord>, std::string> records();
  std::expected<ToplevelRecord, std::string> record(WindowId window);
  // Asks for the window and awaits the done event that says it is activated.
  Result activate(WindowId window);
  // The compositor's process and its start, which no later compositor shares; empty when unknown.
  const std::string& server_token() const { return server_token_; }
  // The compositor's program name (/proc/<pid>/comm); none when unknown.
  const std::optional<std::string>& compositor_name() const { return compositor_name_; }

  // Public only for the C listeners of the protocol.
  struct Toplevel;
  void on_toplevel(zwlr_foreign_toplevel_handle_v1* handle);
  void on_done(Toplevel& toplevel);
  void on_closed(Toplevel& toplevel);
  void on_seat(wl_seat* seat);
  void on_manager(zwlr_foreign_toplevel_manager_v1* manager);

 private:
  WlrootsBackend() = default;
  void run_events();
  void notify();
  class Subscription;

  std::unique_ptr<wl_display, DisplayDeleter> display_;
  std::unique_ptr<wl_registry, RegistryDeleter> registry_;
  // Guards what follows, the proxies included: only the event thread destroys a handle, under it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<wl_seat, SeatDeleter> seat_;
  std::unique_ptr<zwlr_foreign_toplevel_manager_v1, ManagerDeleter> manager_;
  std::map<WindowId, std::unique_ptr<Toplevel>> toplevels_;
  WindowId next_id_ = 1;
  bool lost_ = false;

  std::mutex listeners_mutex_;
  std::map<std::uint64_t, std::function<void()>> listeners_;
  std::uint64_t next_listener_ = 1;

  std::string server_token_;
  std::optional<std::string> compositor_name_;
  os::UniqueFd wake_;
  std::thread events_;
};

// A session on the backend (wlroots_window_control.cpp).
std::unique_ptr<WindowControl> open_wlroots_session(WlrootsBackend& backend);

// Whether the toplevel is one of the program's own windows (told by its app id, as no pid is given).
bool own_window(const ToplevelRecord& record);

}  // namespace pavrin_lib::platform::wlroots
