// take_journal_report: how many windows the journal replay at start put back after an unexpected
// stop, and whether this run's changes are in a journal.
#include "commands/commands.hpp"

namespace pavrin_lib::commands {

CommandResult take_journal_report(const Args&, WindowState& state) {
  shell::Json answer = shell::Json::object();
  // Told once: a later call answers 0.
  answer["replayedWindows"] = state.journal.take_replayed_windows();
  auto problem = state.journal.problem();
  answer["journalProblem"] = problem ? shell::Json(*problem) : shell::Json(nullptr);
  return answer;
}

}  // namespace pavrin_lib::commands
