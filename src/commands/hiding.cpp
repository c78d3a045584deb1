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
  auto& [window, conn] = *target;

  auto info = platform::inspect_window(conn, window);
  if (!info) return std::unexpected(info.error());
  auto furniture = platform::intern_furniture_atoms(conn);
  if (!furniture) return std::unexpected(furniture.error());
  // The window manager ignores an iconify request for these, so recording one would be a lie.
  if (platform::is_desktop_furniture(conn, *furniture, window)) {
    return std::unexpected(std::string(kDesktopFurnitureText));
  }
  if (auto refused = refuse_without_hiding(conn); !refused) return std::unexpected(refused.error());

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  auto map_state = platform::get_window_map_state(conn, window);
  if (!map_state) return std::unexpected(failure_on(*target, map_state.error()));
  if (*map_state != platform::MapState::Viewable) return std::unexpected(std::string(kNotViewableText));
  auto journaled = state.journal.will_hide(conn, window, *info);
  platform::watch_unmapping(conn, window);
  if (auto sent = platform::iconify_window(conn, window); !sent) return std::unexpected(failure_on(*target, sent.error()));
  // The request went to the root window, which accepts it for any id; only the window itself tells
  // whether there was anything to hide.
  if (!platform::window_exists(conn, window)) return std::unexpected(std::string(platform::kSelectedWindowClosedText));
  journaled.keep();
  (**hidden)[window] = std::move(*info);
  platform::await_unmapped(conn, {window}, platform::kIconifyPatience);
  return nullptr;
}

CommandResult restore_hidden_window(const Args& args, WindowState& state) {
  auto target = window_target(args, IfClosed::Continue);
  if (!target) return std::unexpected(target.error());
  auto& [window, conn] = *target;

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  if (!(*hidden)->contains(window)) return std::unexpected(std::string(kNotHiddenText));
  // On failure the entry stays, so the user can try again after refreshing.
  if (auto shown = platform::show_hidden_window(conn, window); !shown) return std::unexpected(shown.error());
  (*hidden)->erase(window);
  state.journal.shown(window);
  return nullptr;
}

}  // namespace pavrin_lib::commands
