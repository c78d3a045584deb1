// set_window_opacity and restore_window_opacity, remembering the opacity from before the first change.
#include <string>

#include "commands/commands.hpp"
#include "commands/target.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

inline constexpr std::string_view kNotChangedText = "这个窗口还没有通过本工具修改过。";
inline constexpr std::string_view kOpacityFailedPrefix = "设置窗口透明度失败：";

namespace {

std::string opacity_failed(const std::string& reason) { return std::string(kOpacityFailedPrefix) + reason; }

}  // namespace

CommandResult set_window_opacity(const Args& args, WindowState& state) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  auto opacity = args.u8("opacity");
  if (!opacity) return std::unexpected(opacity.error());
  // Above 100 there is no opacity to scale to; refuse it with the arguments, before the server is touched.
  if (*opacity > 100) return std::unexpected(std::string(platform::kOpacityOutOfRangeText));
  auto target = window_target(*id_text);
  if (!target) return std::unexpected(target.error());
  auto& [window, conn] = *target;

  auto saved = state.saved_opacity.lock();
  if (!saved) return std::unexpected(saved.error());
  if (auto entry = (*saved)->find(window); entry != (*saved)->end()) {
    auto journaled = state.journal.will_set_opacity(conn, window, entry->second, platform::opacity_value(*opacity));
    if (auto applied = platform::apply_window_opacity(conn, window, *opacity); !applied) {
      return std::unexpected(opacity_failed(applied.error()));
    }
    journaled.keep();
    return nullptr;
  }

  auto before = platform::read_window_opacity(conn, window);
  if (!before) return std::unexpected(before.error());
  (**saved)[window] = *before;
  auto journaled = state.journal.will_set_opacity(conn, window, *before, platform::opacity_value(*opacity));
  if (auto applied = platform::apply_window_opacity(conn, window, *opacity); !applied) {
    (*saved)->erase(window);
    return std::unexpected(opacity_failed(applied.error()));
  }
  journaled.keep();
  return nullptr;
}

CommandResult restore_window_opacity(const Args& args, WindowState& state) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  auto target = window_target(*id_text);
  if (!target) return std::unexpected(target.error());
  auto& [window, conn] = *target;

  auto saved = state.saved_opacity.lock();
  if (!saved) return std::unexpected(saved.error());
  auto entry = (*saved)->find(window);
  if (entry == (*saved)->end()) return std::unexpected(std::string(kNotChangedText));
  // On failure the entry stays, so the restore can be retried.
  if (auto reset = platform::reset_window_opacity(conn, window, entry->second); !reset) {
    return std::unexpected(reset.error());
  }
  (*saved)->erase(entry);
  state.journal.opacity_restored(window);
  return nullptr;
}

}  // namespace pavrin_lib::commands
