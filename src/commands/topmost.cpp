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
  auto target = window_target(*id_text);
  if (!target) return std::unexpected(target.error());
  auto& [window, conn] = *target;

  auto saved = state.saved_topmost.lock();
  if (!saved) return std::unexpected(saved.error());
  if (!(*saved)->contains(window)) {
    (**saved)[window] = platform::window_has_state(conn, window, conn.atoms().net_wm_state_above);
  }
  auto journaled = state.journal.will_set_topmost(conn, window, (**saved)[window], *topmost);
  // The entry stays even when this fails: only the exit pass puts the state back.
  if (auto set = platform::set_window_above(conn, window, *topmost); !set) return std::unexpected(set.error());
  journaled.keep();
  return nullptr;
}

}  // namespace pavrin_lib::commands
