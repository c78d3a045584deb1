// list_windows in process against its round-trip floor and wmctrl -lp, at several window counts.
//
// Usage: pavrin-bench-list-windows [COUNT]...   (default 10 100 500)
//
// Starts its own Xvfb and openbox, creates fixture windows owned by a stand-in process, and for each
// count interleaves, repetition after repetition: one list_windows call, a batch of GetInputFocus round
// trips, one wmctrl -lp run and one bare connection open. Prints one JSON object on standard output;
// progress goes to standard error.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "platform/x11_connection.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"
#include "support/x_server.hpp"
#include "timing.hpp"

extern char** environ;

namespace {

using pavrin_bench::median;
using pavrin_bench::seconds_taken;
namespace commands = pavrin_lib::commands;
namespace platform = pavrin_lib::platform;

// Requests the request discipline makes list_windows wait for: connection set-up (as one), the eleven
// atoms and the client list, then per window GetWindowAttributes and _NET_WM_STATE for the filter and,
// inside the inspection, GetWindowAttributes, _NET_WM_PID, _NET_WM_NAME and _NET_WM_STATE. Every
// fixture window has a _NET_WM_NAME, so WM_NAME is never read.
constexpr int kFixedRoundTrips = 1 + 11 + 1;
constexpr int kRoundTripsPerWindow = 6;
constexpr int kRoundTripsPerBatch = 200;

int repetitions_for(int count) {
  if (count <= 10) return 41;
  if (count <= 100) return 21;
  return 11;
}

// wmctrl -lp, output discarded; throws when it cannot run or fails.
void run_wmctrl() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("wmctrl"), const_cast<char*>("-lp"), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "wmctrl", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start wmctrl");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("wmctrl -lp failed");
}

// Lines wmctrl -lp prints: one per managed window.
int wmctrl_line_count() {
  FILE* out = popen("wmctrl -lp", "r");
  if (out == nullptr) throw std::runtime_error("cannot start wmctrl");
  int lines = 0;
  for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n' ? 1 : 0;
  if (pclose(out) != 0) throw std::runtime_error("wmctrl -lp failed");
  return lines;
}

std::size_t listed_count() {
  auto answer = commands::list_windows(pavrin_lib::shell::Args(pavrin_lib::shell::Json::object()));
  if (!answer) throw std::runtime_error("list_windows failed: " + answer.error());
  return answer->size();
}

nlohmann::json measure(int count, pavrin_test::FixtureDisplay& probe) {
  if (listed_count() != static_cast<std::size_t>(count)) throw std::runtime_error("list_windows missed windows");
  if (wmctrl_line_count() != count) throw std::runtime_error("wmctrl -lp missed windows");

  std::vector<double> ours, wmctrl, connect, round_trips;
  auto one_repetition = [&](bool keep) {
    const double list_time = seconds_taken([] { listed_count(); });
    std::vector<double> batch;
    for (int i = 0; i < kRoundTripsPerBatch; ++i) batch.push_back(seconds_taken([&] { probe.sync(); }));
    const double wmctrl_time = seconds_taken(run_wmctrl);
    const double connect_time = seconds_taken([] {
      if (!platform::open_x11_connection()) throw std::runtime_error("cannot open an X11 connection");
    });
    if (!keep) return;
    ours.push_back(list_time);
    round_trips.insert(round_trips.end(), batch.begin(), batch.end());
    wmctrl.push_back(wmctrl_time);
    connect.push_back(connect_time);
  };
  for (int i = 0; i < 2; ++i) one_repetition(false);
  const int repetitions = repetitions_for(count);
  for (int i = 0; i < repetitions; ++i) one_repetition(true);

  const double round_trip = median(round_trips);
  const int needed = kFixedRoundTrips + kRoundTripsPerWindow * count;
  return {
      {"windows", count},
      {"repetitions", repetitions},
      {"list_windows_s", median(ours)},
      {"round_trip_s", round_trip},
      {"round_trips", needed},
      {"floor_s", round_trip * needed},
      {"wmctrl_s", median(wmctrl)},
      {"connect_s", median(connect)},
      {"connect_floor_s", round_trip * 12},
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::stoi(argv[i]));
  if (counts.empty()) counts = {10, 100, 500};

  try {
    pavrin_test::XServer server({.window_manager = true});
    // The windows' _NET_WM_PID names a live process, so every inspection also reads a real /proc link.
    pavrin_test::ChildProcess owner({"sleep", "infinity"});
    pavrin_test::FixtureDisplay windows;
    pavrin_test::FixtureDisplay probe;

    nlohmann::json results = nlohmann::json::array();
    int created = 0;
    for (int count : counts) {
      std::cerr << "list_windows: creating " << count << " windows\n";
      for (; created < count; ++created) {
        windows.create_window({.net_wm_name = "Bench window " + std::to_string(1000 + created).substr(1),
                               .pid = static_cast<std::uint32_t>(owner.pid())});
      }
      std::cerr << "list_windows: measuring " << count << " windows\n";
      results.push_back(measure(count, probe));
    }
    std::cout << nlohmann::json{{"list_windows", results}}.dump(2) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "pavrin-bench-list-windows: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
