// The journal replay at start: the undo of what an earlier run left changed when it stopped without
// its exit pass.
#pragma once

#include <cstdint>
#include <string>

#include "state/change_journal.hpp"

namespace pavrin_lib::app {

// The journal folder under the runtime base directory: one per user, named after the program.
std::string journal_folder();

// Looks through base/folder for journals written on this display by processes that no longer
// run, puts back every change still showing on the same windows, and removes those journals.
// Journals that cannot be read, and journals of an earlier X server that had this display number,
// are set aside with a line on standard error; journals of other displays or of running writers are
// left alone. Returns the number of windows put back.
std::uint32_t replay_journals(const std::string& base, const std::string& folder, const state::JournalHeader& ours);

}  // namespace pavrin_lib::app
