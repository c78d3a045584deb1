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
// SIGTERM, as the program's own shell does, runs the whole exit pass and ends with status 0 too.
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/exit_pass.hpp"
#include "commands/commands.hpp"
#include "platform/window_control.hpp"
#include "state/window_registry.hpp"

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

// Written to from the SIGTERM handler, in whichever thread it runs; read by the request loop.
int terminated[2] = {-1, -1};

void on_terminate(int) { (void)!write(terminated[1], "t", 1); }

// The next request line; none at the end of input or once SIGTERM has come.
std::optional<std::string> next_line(std::string& buffer, int signals) {
  while (buffer.find('\n') == std::string::npos) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) return std::nullopt;
    char chunk[512];
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  const auto end = buffer.find('\n');
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 1);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pavrin-change-writer BASE FOLDER\n";
    return 2;
  }
  // A handler rather than a blocked signal: libraries may have started threads before main.
  if (pipe2(terminated, O_CLOEXEC | O_NONBLOCK) != 0) return 2;
  struct sigaction action {};
  action.sa_handler = on_terminate;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  const int signals = terminated[0];

  // The backend the program itself would use on this desktop (KWin in a KWin Wayland session).
  const auto window_control = pavrin_lib::platform::begin_window_control();
  pavrin_lib::state::WindowState state;
  state.journal.open(argv[1], argv[2]);
  std::cout << "ready " << state.journal.path() << std::endl;

  std::string buffer;
  while (auto line = next_line(buffer, signals)) {
    std::istringstream words(*line);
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
      pavrin_lib::state::HiddenWindowsMap not_reached;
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
  pollfd signalled{signals, POLLIN, 0};
  if (poll(&signalled, 1, 0) == 1) pavrin_lib::app::run_exit_pass(state);
  return 0;
}
