// WindowControl on a wlroots compositor: what zwlr_foreign_toplevel_manager_v1 tells (titles, app
// ids, activation) read from the backend's toplevels, activation confirmed by the state it reports;
// what the protocol cannot do (minimising that sway ignores, always on top, opacity) refused in words.
#include <unistd.h>

#include "platform/wlroots/wlroots_backend.hpp"

#include "platform/text.hpp"

namespace pavrin_lib::platform::wlroots {

namespace {

class WlrootsWindowControl final : public WindowControl {
 public:
  explicit WlrootsWindowControl(WlrootsBackend& backend) : backend_(backend) {}

  // --- the desktop ---

  bool is_root_window(WindowId) const override { return false; }

  WindowId active_window() override {
    auto all = backend_.records();
    if (!all) return 0;
    for (const auto& record : *all) {
      if (record.activated) return record.id;
    }
    return 0;
  }

  std::expected<Workspaces, std::string> read_workspaces() override {
    // The protocol tells nothing of workspaces; it reports minimised windows in their state.
    Workspaces workspaces;
    workspaces.marks_iconified = true;
    return workspaces;
  }

  std::expected<DesktopFacts, std::string> read_desktop_facts() override {
    DesktopFacts facts;
    facts.window_manager = backend_.compositor_name().value_or("wlroots");
    facts.client_list = true;
    facts.compositing = true;  // a Wayland compositor draws every window itself
    return facts;
  }

  WindowId window_manager_check_window() override { return 0; }

  // Answered with the reason, so that the command refusing says it in the user's terms.
  std::expected<bool, std::string> window_manager_supports(WindowManagerFeature feature) override {
    struct Refusal {
      WindowManagerFeature feature;
      std::string_view text;
    };
    static constexpr Refusal kRefusals[] = {
        {WindowManagerFeature::Hiding, kWlrootsNoMinimiseText},
        {WindowManagerFeature::Above, kWlrootsNoAboveText},
    };
    for (const auto& refusal : kRefusals) {
      if (refusal.feature == feature) return std::unexpected(std::string(refusal.text));
    }
    return false;
  }

  std::expected<std::string, std::string> claim_server_token() override {
    if (backend_.server_token().empty()) return std::unexpected(std::string(kWlrootsUnreachableText));
    return backend_.server_token();
  }
  std::expected<std::optional<std::string>, std::string> read_server_token() override {
    if (backend_.server_token().empty()) return std::optional<std::string>();
    return std::optional<std::string>(backend_.server_token());
  }
  Timestamp server_time() override { return kCurrentTime; }
  Result flush() override { return {}; }

  // --- one window ---

  std::expected<WindowInfo, std::string> inspect_window(WindowId window) override {
    auto record = backend_.record(window);
    if (!record) return std::unexpected(record.error());
    WindowInfo info;
    info.id = format_window_id(window);
    info.title = displayed_title(record->title);
    return info;
  }

  // Ours answer our own process, so that the commands refuse them as they do on X11.
  std::optional<std::uint32_t> window_process_id(WindowId window) override {
    auto record = backend_.record(window);
    if (!record || !own_window(*record)) return std::nullopt;
    return static_cast<std::uint32_t>(getpid());
  }

  std::optional<WindowClass> read_window_class(WindowId window) override {
    auto record = backend_.record(window);
    if (!record || record->app_id.empty()) return std::nullopt;
    return WindowClass{record->app_id, record->app_id};
  }

  std::expected<WindowDetails, std::string> describe_window(WindowId window, std::uint32_t) override {
    auto record = backend_.record(window);
    if (!record) return std::unexpected(record.error());
    WindowDetails details;
    details.window = window;
    if (!record->app_id.empty()) details.window_class = WindowClass{record->app_id, record->app_id};
    // A Wayland app id is the application's desktop id, as xdg-shell asks of clients.
    if (auto id = desktop_id_from_hint(record->app_id); !id.empty()) details.desktop_ids.push_back(id);
    return details;
  }

  bool window_exists(WindowId window) override { return backend_.record(window).has_value(); }

  std::expected<MapState, std::string> get_window_map_state(WindowId window) override {
    auto record = backend_.record(window);
    if (!record) return std::unexpected(record.error());
    return record->minimized ? MapState::Unmapped : MapState::Viewable;
  }

  bool is_above(WindowId) override { return false; }
  bool is_marked_hidden(WindowId window) override {
    auto record = backend_.record(window);
    return record && record->minimized;
  }
  std::expected<bool, std::string> is_desktop_furniture(WindowId) override { return false; }
  bool window_may_iconify(WindowId) override { return false; }
  std::optional<std::uint32_t> window_workspace(const Workspaces&, WindowId) override { return std::nullopt; }

  std::expected<Openness, std::string> window_openness(const Workspaces&, WindowId window,
                                                       std::optional<std::uint32_t>) override {
    auto record = backend_.record(window);
    if (!record) return std::unexpected(record.error());
    return record->minimized ? Openness::NotOpen : Openness::OnScreen;
  }

  std::expected<bool, std::string> shown_again(const Workspaces&, WindowId window) override {
    auto record = backend_.record(window);
    if (!record) return std::unexpected(record.error());
    return !record->minimized;
  }

  // --- changes ---

  void watch_hiding(WindowId) override {}
  Result iconify_window(WindowId) override { return std::unexpected(std::string(kWlrootsNoMinimiseText)); }
  Result iconify_window_elsewhere(WindowId window) override { return iconify_window(window); }
  std::vector<WindowId> await_hidden(std::vector<WindowId> windows, std::chrono::milliseconds) override {
    return windows;
  }

  Result activate_window(WindowId window, Timestamp) override { return backend_.activate(window); }
  Result set_window_above(WindowId, bool) override { return std::unexpected(std::string(kWlrootsNoAboveText)); }

  // Nothing is ever hidden here, so showing one is bringing it up.
  Result show_hidden_window(WindowId window, Timestamp time) override { return activate_window(window, time); }
  Result show_window_quietly(WindowId window, Timestamp time) override { return activate_window(window, time); }
  Result bring_to_current_workspace(const Workspaces&, WindowId) override { return {}; }
  std::expected<bool, std::string> show_where_hidden(const Workspaces&, WindowId window,
                                                     std::optional<std::uint32_t>) override {
    if (!window_exists(window)) return std::unexpected(std::string(kWindowClosedText));
    return true;
  }

  std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(WindowId) override {
    return std::unexpected(std::string(kWlrootsNoOpacityText));
  }
  Result apply_window_opacity(WindowId, std::uint32_t percent) override {
    if (percent > 100) return std::unexpected(std::string(kOpacityOutOfRangeText));
    return std::unexpected(std::string(kWlrootsNoOpacityText));
  }
  Result reset_window_opacity(WindowId, std::optional<std::uint32_t>) override {
    return std::unexpected(std::string(kWlrootsNoOpacityText));
  }

 private:
  WlrootsBackend& backend_;
};

}  // namespace

std::unique_ptr<WindowControl> open_wlroots_session(WlrootsBackend& backend) {
  return std::make_unique<WlrootsWindowControl>(backend);
}

}  // namespace pavrin_lib::platform::wlroots
