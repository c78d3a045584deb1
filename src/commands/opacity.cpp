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

// Anything but a whole number from 0 to 100 gets the one sentence that says what is wanted, whether it
// would fit in a byte or not, and whatever JSON type it has; only a missing key is the shell's own error.
std::expected<std::uint32_t, std::string> opacity_percent(const Args& args) {
  auto value = args.value("opacity");
  if (!value) return std::unexpected(value.error());
  if (!value->is_number_integer()) return std::unexpected(std::string(platform::kOpacityOutOfRangeText));
  const bool in_range = value->is_number_unsigned() ? value->get<std::uint64_t>() <= 100
                                                    : value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= 100;
  if (!in_range) return std::unexpected(std::string(platform::kOpacityOutOfRangeText));
  return static_cast<std::uint32_t>(value->get<std::int64_t>());
}

}  // namespace

CommandResult set_window_opacity(const Args& args, WindowState& state) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  auto opacity = opacity_percent(args);
  if (!opacity) return std::unexpected(opacity.error());
  auto target = window_target(*id_text, IfClosed::Refuse);
  if (!target) return std::unexpected(target.error());
  auto& [window, control] = *target;

  auto saved = state.saved_opacity.lock();
  if (!saved) return std::unexpected(saved.error());
  if (auto entry = (*saved)->find(window); entry != (*saved)->end()) {
    auto journaled = state.journal.will_set_opacity(*control, window, entry->second, platform::opacity_value(*opacity));
    if (auto applied = control->apply_window_opacity(window, *opacity); !applied) {
      return std::unexpected(failure_on(*target, opacity_failed(applied.error())));
    }
    journaled.keep();
    return nullptr;
  }

  auto before = control->read_window_opacity(window);
  if (!before) return std::unexpected(failure_on(*target, before.error()));
  (**saved)[window] = *before;
  auto journaled = state.journal.will_set_opacity(*control, window, *before, platform::opacity_value(*opacity));
  if (auto applied = control->apply_window_opacity(window, *opacity); !applied) {
    (*saved)->erase(window);
    return std::unexpected(failure_on(*target, opacity_failed(applied.error())));
  }
  journaled.keep();
  return nullptr;
}

CommandResult restore_window_opacity(const Args& args, WindowState& state) {
  auto target = window_target(args, IfClosed::Continue);
  if (!target) return std::unexpected(target.error());
  auto& [window, control] = *target;

  auto saved = state.saved_opacity.lock();
  if (!saved) return std::unexpected(saved.error());
  auto entry = (*saved)->find(window);
  if (entry == (*saved)->end()) return std::unexpected(std::string(kNotChangedText));
  // On failure the entry stays, so the restore can be retried.
  if (auto reset = control->reset_window_opacity(window, entry->second); !reset) {
    return std::unexpected(failure_on(*target, reset.error()));
  }
  (*saved)->erase(entry);
  state.journal.opacity_restored(window);
  return nullptr;
}

}  // namespace pavrin_lib::commands
