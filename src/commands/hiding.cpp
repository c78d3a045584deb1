// hide_window and restore_hidden_window: one window into and out of the hidden list.
#include <string>

#include "commands/commands.hpp"
#include "commands/target.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

inline constexpr std::string_view kNotViewableText = "这个窗口已经关闭或隐藏。";
inline constexpr std::string_view kNotHiddenText = "这个窗口不在隐藏列表中。";
inline constexpr std::string_view kDesktopFurnitureText = "这是桌面面板或桌面背景窗口，不能隐藏。";

CommandResult hide_window(const Args& args, WindowState& state) {
  auto target = window_target(args, IfClosed::Refuse);
  if (!target) return std::unexpected(target.error());
  auto& [window, control] = *target;

  auto info = control->inspect_window(window);
  if (!info) return std::unexpected(info.error());
  auto furniture = control->is_desktop_furniture(window);
  if (!furniture) return std::unexpected(furniture.error());
  // The window manager ignores an iconify request for these, so recording one would be a lie.
  if (*furniture) return std::unexpected(std::string(kDesktopFurnitureText));
  if (auto refused = refuse_without_hiding(*control, state.ignored_iconify); !refused) {
    return std::unexpected(refused.error());
  }
  auto workspaces = control->read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  const auto workspace = control->window_workspace(*workspaces, window);
  auto openness = control->window_openness(*workspaces, window, workspace);
  if (!openness) return std::unexpected(failure_on(*target, openness.error()));
  if (*openness == platform::Openness::NotOpen) return std::unexpected(std::string(kNotViewableText));
  // The record remembers the workspace the window was hidden from, where it goes back at exit.
  platform::note_workspace(*info, *workspaces, workspace);
  auto journaled = state.journal.will_hide(*control, window, *info);
  control->watch_hiding(window);
  auto sent = *openness == platform::Openness::Elsewhere ? control->iconify_window_elsewhere(window)
                                                          : control->iconify_window(window);
  if (!sent) return std::unexpected(failure_on(*target, sent.error()));
  // The request went to the root window, which accepts it for any id; only the window itself tells
  // whether there was anything to hide.
  if (!control->window_exists(window)) return std::unexpected(std::string(platform::kSelectedWindowClosedText));
  // The answer waits until the window is off the screen, so that it tells the truth; a window still
  // showing is neither recorded nor left in the journal.
  auto still_shown = control->await_hidden({window}, platform::kIconifyPatience);
  if (!still_shown.empty()) return std::unexpected(iconify_ignored(*control, state.ignored_iconify, still_shown));
  journaled.keep();
  (**hidden)[window] = std::move(*info);
  return nullptr;
}

CommandResult restore_hidden_window(const Args& args, WindowState& state) {
  auto target = window_target(args, IfClosed::Continue);
  if (!target) return std::unexpected(target.error());
  auto& [window, control] = *target;

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  if (!(*hidden)->contains(window)) return std::unexpected(std::string(kNotHiddenText));
  // The user asked for this window here and now: from another workspace it comes to the user's.
  auto workspaces = control->read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());
  if (auto moved = control->bring_to_current_workspace(*workspaces, window); !moved) {
    return std::unexpected(moved.error());
  }
  // On failure the entry stays, so the user can try again after refreshing.
  if (auto shown = control->show_hidden_window(window, control->server_time()); !shown) {
    return std::unexpected(shown.error());
  }
  (*hidden)->erase(window);
  state.journal.shown(window);
  return nullptr;
}

}  // namespace pavrin_lib::commands
