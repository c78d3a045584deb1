// set_window_topmost, remembering the always-on-top state from before the first change.
#include "commands/commands.hpp"
#include "commands/target.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

CommandResult set_window_topmost(const Args& args, WindowState& state) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  auto topmost = args.boolean("topmost");
  if (!topmost) return std::unexpected(topmost.error());
  auto target = window_target(*id_text, IfClosed::Refuse);
  if (!target) return std::unexpected(target.error());
  auto& [window, control] = *target;
  if (auto refused = refuse_without_above(*control); !refused) return std::unexpected(refused.error());

  auto saved = state.saved_topmost.lock();
  if (!saved) return std::unexpected(saved.error());
  const bool first_change = !(*saved)->contains(window);
  if (first_change) (**saved)[window] = control->is_above(window);
  auto journaled = state.journal.will_set_topmost(*control, window, (**saved)[window], *topmost);
  auto set = control->set_window_above(window, *topmost);
  // The request went to the root window, which accepts it for any id; a window that closed meanwhile
  // was not changed, so a first entry made for it goes again.
  if (!control->window_exists(window)) {
    if (first_change) (*saved)->erase(window);
    return std::unexpected(std::string(platform::kSelectedWindowClosedText));
  }
  journaled.keep();
  // Otherwise the entry stays even when this fails: only the exit pass puts the state back.
  if (!set) return std::unexpected(set.error());
  return nullptr;
}

}  // namespace pavrin_lib::commands
