// Each operation of the window-control interface as the X11 layer carries it out on the session's
// one connection: the same requests, in the same order, as the functions it calls.
#include "platform/xcb/xcb_window_control.hpp"

#include <utility>

#include "platform/xcb/server_token.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Binds the abstract window control to X11: most overrides hand their arguments and the connection
// to a free function of this namespace and return its result or error untouched. A few reads are
// worked out here from a window property or a state atom. The connection is the only state, so
// this class remembers nothing from one call to the next; callers that need workspaces read them
// first and pass them back in. The factory at the end opens the connection before it builds an
// instance, so a failed connection never yields a half-made control.
class XcbWindowControl final : public WindowControl {
 public:
  explicit XcbWindowControl(X11Connection conn) : conn_(std::move(conn)) {}

  bool is_root_window(WindowId window) const override { return window == conn_.root(); }

  WindowId active_window() override {
    // The active window is published as a property of the root window, hence the read on root()
    // and not on a client window.
    auto active = read_property_u32_list(conn_, conn_.root(), conn_.atoms().net_active_window, kAtomWindow);
    // 0 stands for no window and covers three cases: the read failed, the property held no value,
    // or it held 0 itself. Callers cannot tell them apart.
    return active && !active->empty() ? active->front() : 0;
  }

  // The xcb:: prefix is needed here and in the like-named methods below: inside the class the
  // plain name finds the member, which hides the free function that takes the connection.
  std::expected<Workspaces, std::string> read_workspaces() override { return xcb::read_workspaces(conn_); }

  std::expected<DesktopFacts, std::string> read_desktop_facts() override { return xcb::read_desktop_facts(conn_); }

  WindowId window_manager_check_window() override { return xcb::window_manager_check_window(conn_); }

  std::expected<bool, std::string> window_manager_supports(WindowManagerFeature feature) override {
    // Hiding is looked up as _NET_WM_STATE_HIDDEN and any other value as _NET_WM_STATE_ABOVE, so a
    // feature added to the enum needs its own case here.
    return xcb::window_manager_supports(
        conn_, feature == WindowManagerFeature::Hiding ? "_NET_WM_STATE_HIDDEN" : "_NET_WM_STATE_ABOVE");
  }

  std::expected<std::string, std::string> claim_server_token() override { return xcb::claim_server_token(conn_); }

  std::expected<std::optional<std::string>, std::string> read_server_token() override {
    return xcb::read_server_token(conn_);
  }

  // X timestamps count milliseconds on the server's clock. The times given to activate_window,
  // show_hidden_window and show_window_quietly must be on that clock, not the local one.
  Timestamp server_time() override { return xcb::server_time(conn_); }

  // xcb buffers requests until the buffer is flushed or fills up, or a reply is awaited, so
  // requests that expect no reply may otherwise sit unsent.
  Result flush() override { return conn_.flush(); }

  std::expected<WindowInfo, std::string> inspect_window(WindowId window) override {
    return xcb::inspect_window(conn_, window);
  }

  std::optional<std::uint32_t> window_process_id(WindowId window) override {
    auto pids = read_property_u32_list(conn_, window, conn_.atoms().net_wm_pid, kAtomCardinal);
    // A failed read and a property without values both become nullopt; the error text is dropped.
    if (!pids || pids->empty()) return std::nullopt;
    return pids->front();
  }

  std::optional<WindowClass> read_window_class(WindowId window) override {
    return xcb::read_window_class(conn_, window);
  }

  std::expected<WindowDetails, std::string> describe_window(WindowId window, std::uint32_t icon_size) override {
    return xcb::describe_window(conn_, window, icon_size);
  }

  bool window_exists(WindowId window) override { return xcb::window_exists(conn_, window); }

  std::expected<MapState, std::string> get_window_map_state(WindowId window) override {
    return xcb::get_window_map_state(conn_, window);
  }

  bool is_above(WindowId window) override {
    return window_has_state(conn_, window, conn_.atoms().net_wm_state_above);
  }

  bool is_marked_hidden(WindowId window) override {
    return window_has_state(conn_, window, conn_.atoms().net_wm_state_hidden);
  }

  std::expected<bool, std::string> is_desktop_furniture(WindowId window) override {
    // The atoms are asked for on each call, and a failure there is returned before the window
    // itself is looked at.
    auto furniture = intern_furniture_atoms(conn_);
    if (!furniture) return std::unexpected(furniture.error());
    return xcb::is_desktop_furniture(conn_, *furniture, window);
  }

  bool window_may_iconify(WindowId window) override { return xcb::window_may_iconify(conn_, window); }

  // The window is judged against the caller's workspaces, which may be older than the desktop's
  // present state.
  std::optional<std::uint32_t> window_workspace(const Workspaces& workspaces, WindowId window) override {
    return window_desktop(conn_, workspaces, window);
  }

  std::expected<Openness, std::string> window_openness(const Workspaces& workspaces, WindowId window,
                                                       std::optional<std::uint32_t> workspace) override {
    return xcb::window_openness(conn_, workspaces, window, workspace);
  }  std::expected<bool, std::string> shown_again(const Workspaces& workspaces, WindowId window) override {
    return xcb::shown_again(conn_, workspaces, window);
  }


  void watch_hiding(WindowId window) override { xcb::watch_hiding(conn_, window); }

  Result iconify_window(WindowId window) override { return xcb::iconify_window(conn_, window); }

  Result iconify_window_elsewhere(WindowId window) override { return xcb::iconify_window_elsewhere(conn_, window); }

  std::vector<WindowId> await_hidden(std::vector<WindowId> windows, std::chrono::milliseconds limit) override {
    return xcb::await_hidden(conn_, std::move(windows), limit);
  }

  Result activate_window(WindowId window, Timestamp time) override {
    return xcb::activate_window(conn_, window, time);
  }

  Result set_window_above(WindowId window, bool above) override { return xcb::set_window_above(conn_, window, above); }

  Result show_hidden_window(WindowId window, Timestamp time) override {
    return xcb::show_hidden_window(conn_, window, time);
  }

  Result show_window_quietly(WindowId window, Timestamp time) override {
    return xcb::show_window_quietly(conn_, window, time);
  }

  Result bring_to_current_workspace(const Workspaces& workspaces, WindowId window) override {
    return xcb::bring_to_current_workspace(conn_, workspaces, window);
  }

  std::expected<bool, std::string> show_where_hidden(const Workspaces& workspaces, WindowId window,
                                                     std::optional<std::uint32_t> hidden_from) override {
    return xcb::show_where_hidden(conn_, workspaces, window, hidden_from);
  }

  // The value has the type that reset_window_opacity takes as saved, so read it before
  // apply_window_opacity replaces it. It is not declared as a percentage, unlike the argument of
  // apply_window_opacity.
  std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(WindowId window) override {
    return xcb::read_window_opacity(conn_, window);
  }

  Result apply_window_opacity(WindowId window, std::uint32_t percent) override {
    return xcb::apply_window_opacity(conn_, window, percent);
  }

  Result reset_window_opacity(WindowId window, std::optional<std::uint32_t> saved) override {
    return xcb::reset_window_opacity(conn_, window, saved);
  }

 private:
  // Owned by value, so the connection lives exactly as long as the control.
  X11Connection conn_;
};

}  // namespace

std::expected<std::unique_ptr<WindowControl>, std::string> open_xcb_window_control() {
  auto conn = open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  return std::make_unique<XcbWindowControl>(std::move(*conn));
}

}  // namespace pavrin_lib::platform::xcb
