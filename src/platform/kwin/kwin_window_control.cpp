// WindowControl on KWin: each question and request one operation of our script, answered with
// KWin's state after it, so that every change is confirmed by KWin before it counts as made.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/kwin/kwin_backend.hpp"
#include "platform/program_path.hpp"
#include "platform/text.hpp"

namespace pavrin_lib::platform::kwin {

namespace {

constexpr double kFullOpacity = 0.9999;

class KWinWindowControl final : public WindowControl {
 public:
  explicit KWinWindowControl(KWinBackend& backend) : backend_(backend) {}

  // --- the desktop ---

  bool is_root_window(WindowId) const override { return false; }

  WindowId active_window() override {
    auto answer = backend_.link().ask("active");
    if (!answer || !answer->is_string() || answer->get<std::string>().empty()) return 0;
    return backend_.id_of(answer->get<std::string>());
  }

  std::expected<Workspaces, std::string> read_workspaces() override { return backend_.read_workspaces(); }

  std::expected<DesktopFacts, std::string> read_desktop_facts() override {
    DesktopFacts facts;
    facts.window_manager = "KWin";
    facts.client_list = true;
    facts.iconify = true;
    facts.always_on_top = true;
    facts.compositing = true;  // KWin on Wayland is always its own compositor
    return facts;
  }

  WindowId window_manager_check_window() override { return 0; }
  std::expected<bool, std::string> window_manager_supports(WindowManagerFeature) override { return true; }
  std::expected<std::string, std::string> claim_server_token() override { return backend_.link().server_token(); }
  std::expected<std::optional<std::string>, std::string> read_server_token() override {
    return std::optional<std::string>(backend_.link().server_token());
  }
  Timestamp server_time() override { return kCurrentTime; }
  Result flush() override { return {}; }

  // --- one window ---

  std::expected<WindowInfo, std::string> inspect_window(WindowId window) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    WindowInfo info;
    info.id = format_window_id(window);
    info.title = displayed_title(record->caption);
    info.process_id = record->pid;
    info.program_path = read_program_path(record->pid);
    info.is_topmost = record->keep_above;
    return info;
  }

  std::optional<std::uint32_t> window_process_id(WindowId window) override {
    auto record = read(window);
    if (!record || record->pid == 0) return std::nullopt;
    return record->pid;
  }

  std::optional<WindowClass> read_window_class(WindowId window) override {
    auto record = read(window);
    if (!record || (record->resource_name.empty() && record->resource_class.empty())) return std::nullopt;
    return WindowClass{record->resource_name, record->resource_class};
  }

  std::expected<WindowDetails, std::string> describe_window(WindowId window, std::uint32_t) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    WindowDetails details;
    details.window = window;
    if (!record->resource_name.empty() || !record->resource_class.empty()) {
      details.window_class = WindowClass{record->resource_name, record->resource_class};
    }
    details.window_type = record->type;
    // A script cannot read a window's picture; the page falls back to the application's icon.
    if (auto id = desktop_id_from_hint(record->desktop_file); !id.empty()) details.desktop_ids.push_back(id);
    details.process_id = record->pid;
    details.program_path = read_program_path(record->pid);
    return details;
  }

  bool window_exists(WindowId window) override { return read(window).has_value(); }

  std::expected<MapState, std::string> get_window_map_state(WindowId window) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    return record->minimized ? MapState::Unmapped : MapState::Viewable;
  }

  bool is_above(WindowId window) override {
    auto record = read(window);
    return record && record->keep_above;
  }
  bool is_marked_hidden(WindowId window) override {
    auto record = read(window);
    return record && record->minimized;
  }
  std::expected<bool, std::string> is_desktop_furniture(WindowId window) override {
    auto record = read(window);
    if (!record) return false;
    return record->type == "dock" || record->type == "desktop";
  }
  bool window_may_iconify(WindowId window) override {
    auto record = read(window);
    return record && record->minimizable;
  }
  std::optional<std::uint32_t> window_workspace(const Workspaces&, WindowId window) override {
    auto record = read(window);
    if (!record) return std::nullopt;
    return record->desktop;
  }

  // KWin keeps a window on another virtual desktop as it is, only not shown: open, elsewhere.
  std::expected<Openness, std::string> window_openness(const Workspaces& workspaces, WindowId window,
                                                       std::optional<std::uint32_t> workspace) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    if (record->minimized) return Openness::NotOpen;
    return workspaces.elsewhere(workspace) ? Openness::Elsewhere : Openness::OnScreen;
  }

  std::expected<bool, std::string> shown_again(const Workspaces&, WindowId window) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    return !record->minimized;
  }

  // --- changes ---

  void watch_hiding(WindowId) override {}
  Result iconify_window(WindowId window) override { return set_flag(window, kMinimized, true); }
  Result iconify_window_elsewhere(WindowId window) override { return iconify_window(window); }

  std::vector<WindowId> await_hidden(std::vector<WindowId> windows, std::chrono::milliseconds) override {
    // KWin minimises at once, inside the request that asked for it.
    std::erase_if(windows, [&](WindowId window) {
      auto record = read(window);
      return !record || record->minimized;
    });
    return windows;
  }

  Result activate_window(WindowId window, Timestamp) override {
    auto record = request(window, "activate", nlohmann::json::object());
    if (!record) return std::unexpected(record.error());
    return {};
  }

  Result set_window_above(WindowId window, bool above) override {
    return set_flag(window, kKeepAbove, above);
  }

  Result show_hidden_window(WindowId window, Timestamp time) override {
    if (auto shown = set_flag(window, kMinimized, false); !shown) {
      return std::unexpected(std::string(kWindowClosedText));
    }
    return activate_window(window, time);
  }

  Result show_window_quietly(WindowId window, Timestamp time) override {
    if (!set_flag(window, kMinimized, false)) return {};
    return activate_window(window, time);
  }

  Result bring_to_current_workspace(const Workspaces& workspaces, WindowId window) override {
    auto record = read(window);
    if (!record || !workspaces.elsewhere(record->desktop)) return {};
    auto moved = request(window, "bring_here", nlohmann::json::object());
    if (!moved) return std::unexpected(moved.error());
    if (moved->desktop != workspaces.current) return std::unexpected(std::string(kKWinRefusedText));
    return {};
  }

  // KWin un-minimises a window on its own desktop without taking the user there; it is activated
  // (which would switch desktops) only by a caller told it is on the user's.
  std::expected<bool, std::string> show_where_hidden(const Workspaces& workspaces, WindowId window,
                                                     std::optional<std::uint32_t>) override {
    auto shown = request(window, kMinimized.operation, nlohmann::json{{"value", false}});
    if (!shown) return std::unexpected(shown.error());
    if (shown->minimized) return std::unexpected(std::string(kKWinRefusedText));
    return !workspaces.elsewhere(shown->desktop);
  }

  std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(WindowId window) override {
    auto record = read(window);
    if (!record) return std::unexpected(record.error());
    if (record->opacity >= kFullOpacity) return std::optional<std::uint32_t>();
    const double scaled = std::round(std::clamp(record->opacity, 0.0, 1.0) * 4294967295.0);
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(scaled));
  }

  Result apply_window_opacity(WindowId window, std::uint32_t percent) override {
    if (percent > 100) return std::unexpected(std::string(kOpacityOutOfRangeText));
    return set_opacity(window, static_cast<double>(percent) / 100.0);
  }

  Result reset_window_opacity(WindowId window, std::optional<std::uint32_t> saved) override {
    return set_opacity(window, saved ? static_cast<double>(*saved) / 4294967295.0 : 1.0);
  }

 private:
  // The script's text for a failed request, as the commands know it.
  static std::string failure_text(const std::string& error) {
    auto reason = refusal_reason(error);
    if (!reason) return error;
    if (*reason == "gone") return std::string(kSelectedWindowClosedText);
    if (*reason == "late") return std::string(kKWinNoAnswerText);
    return std::string(kKWinRefusedText);
  }

  // One operation on one window; the answer is the window as KWin has it afterwards, which the
  // session keeps for the questions that follow.
  std::expected<KWinRecord, std::string> request(WindowId window, const char* operation, nlohmann::json args) {
    auto uuid = backend_.uuid_of(window);
    if (!uuid) return std::unexpected(std::string(kSelectedWindowClosedText));
    args["uuid"] = *uuid;
    auto answer = backend_.link().ask(operation, std::move(args));
    if (!answer) {
      if (refusal_reason(answer.error()) == "gone") known_.erase(window);
      return std::unexpected(failure_text(answer.error()));
    }
    auto record = parse_record(*answer);
    if (!record) return std::unexpected(std::string(kKWinRefusedText));
    known_.insert_or_assign(window, *record);
    return *record;
  }

  // A command asks several questions about its window in a row: one request answers them all.
  // Every change of ours brings the window's state after it, so what is kept stays KWin's truth
  // for the command's short life.
  std::expected<KWinRecord, std::string> read(WindowId window) {
    if (auto kept = known_.find(window); kept != known_.end()) return kept->second;
    return request(window, "window", nlohmann::json::object());
  }

  struct FlagOperation {
    const char* operation;
    bool KWinRecord::*state;
  };
  static constexpr FlagOperation kMinimized{"set_minimized", &KWinRecord::minimized};
  static constexpr FlagOperation kKeepAbove{"set_keep_above", &KWinRecord::keep_above};

  Result set_flag(WindowId window, const FlagOperation& flag, bool value) {
    auto record = request(window, flag.operation, nlohmann::json{{"value", value}});
    if (!record) return std::unexpected(record.error());
    // KWin may decline (a window that cannot be minimised); what it reports back is the truth.
    if ((*record).*flag.state != value) return std::unexpected(std::string(kKWinRefusedText));
    return {};
  }

  Result set_opacity(WindowId window, double value) {
    auto record = request(window, "set_opacity", nlohmann::json{{"value", value}});
    if (!record) return std::unexpected(record.error());
    if (std::abs(record->opacity - value) > 0.01) return std::unexpected(std::string(kKWinRefusedText));
    return {};
  }

  KWinBackend& backend_;
  std::map<WindowId, KWinRecord> known_;
};

}  // namespace

std::unique_ptr<WindowControl> open_kwin_session(KWinBackend& backend) {
  return std::make_unique<KWinWindowControl>(backend);
}

}  // namespace pavrin_lib::platform::kwin
