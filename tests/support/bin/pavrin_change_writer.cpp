// pavrin-change-writer: a process that changes windows through the program's own commands, with
// the change journal on, so that tests can kill it the way a crash would.
//
// Usage: pavrin-change-writer BASE FOLDER
//
// Opens the journal in BASE/FOLDER, prints "ready" with its journal path, then reads one request per
// line from standard input and answers each with one line, "ok [ANSWER]" or "error TEXT":
//   hide ID | show ID | hide-program PATH | show-program PATH
//   opacity ID PERCENT | restore-opacity ID | topmost ID 0|1
//   undo-all-but-hidden   the exit pass's undo of opacities and always-on-top states only, as if the
//                         process died on its way to the hidden windows; the journal is left as it was
//   exit                  the whole exit pass, then the process ends with status 0
//   stopped REQUEST...    the request with the testing build's stop point armed: the process stops
//                         itself (SIGSTOP) right after the journal write and before the X request, to
//                         be killed there; should the request answer instead, the process ends with
//                         status 3 after the answer
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/exit_pass.hpp"
#include "commands/commands.hpp"
#include "platform/window_state.hpp"

namespace {

using pavrin_lib::shell::Args;
using pavrin_lib::shell::CommandResult;
using pavrin_lib::shell::Json;
namespace commands = pavrin_lib::commands;

void answer(const CommandResult& result) {
  if (result) {
    std::cout << "ok " << result->dump() << std::endl;
  } else {
    std::cout << "error " << result.error() << std::endl;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pavrin-change-writer BASE FOLDER\n";
    return 2;
  }
  pavrin_lib::platform::WindowState state;
  state.journal.open(argv[1], argv[2]);
  std::cout << "ready " << state.journal.path() << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string request, first, second;
    words >> request;
    const bool stopped = request == "stopped";
    if (stopped) {
      words >> request;
      setenv("PAVRIN_TEST_STOP_AFTER_JOURNAL_WRITE", "1", 1);
    }
    words >> first >> second;
    if (request == "hide") {
      answer(commands::hide_window(Args(Json{{"id", first}}), state));
    } else if (request == "show") {
      answer(commands::restore_hidden_window(Args(Json{{"id", first}}), state));
    } else if (request == "hide-program") {
      answer(commands::hide_program_windows(Args(Json{{"programPath", first}}), state));
    } else if (request == "show-program") {
      answer(commands::show_program_windows(Args(Json{{"programPath", first}}), state));
    } else if (request == "opacity") {
      answer(commands::set_window_opacity(Args(Json{{"id", first}, {"opacity", std::stoi(second)}}), state));
    } else if (request == "restore-opacity") {
      answer(commands::restore_window_opacity(Args(Json{{"id", first}}), state));
    } else if (request == "topmost") {
      answer(commands::set_window_topmost(Args(Json{{"id", first}, {"topmost", second == "1"}}), state));
    } else if (request == "undo-all-but-hidden") {
      pavrin_lib::platform::HiddenWindowsMap not_reached;
      if (auto hidden = state.hidden_windows.lock()) not_reached = hidden->take_all();
      pavrin_lib::app::undo_recorded_changes(state);
      answer(nullptr);
    } else if (request == "exit") {
      pavrin_lib::app::run_exit_pass(state);
      answer(nullptr);
      return 0;
    } else {
      answer(std::unexpected("unknown request " + request));
    }
    if (stopped) return 3;
  }
  return 0;
}
