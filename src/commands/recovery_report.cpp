// take_recovery_report: what the start-up put back after an unexpected stop, and whether this
// run's changes are protected against one.
#include "commands/commands.hpp"

namespace pavrin_lib::commands {

CommandResult take_recovery_report(const Args&, WindowState& state) {
  shell::Json answer = shell::Json::object();
  // Told once: a later call answers 0.
  answer["windowsPutBack"] = state.journal.take_windows_put_back();
  auto problem = state.journal.problem();
  answer["journalProblem"] = problem ? shell::Json(*problem) : shell::Json(nullptr);
  return answer;
}

}  // namespace pavrin_lib::commands
