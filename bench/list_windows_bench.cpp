// list_windows in process against its round-trip floor and wmctrl -lp, at several window counts.
//
// Usage: pavrin-bench-list-windows [COUNT]...   (default 10 100 500)
//
// Starts its own Xvfb and openbox, creates fixture windows owned by a stand-in process, and for each
// count interleaves, repetition after repetition: one list_windows call; as many GetInputFocus round
// trips as it needs; a replay of its requests on bare xcb (the same requests, each awaited, nothing
// done with the answers: what the server's work on these particular requests costs beyond a
// GetInputFocus); one wmctrl -lp run; one connection open as commands do it, and one bare xcb
// connect and disconnect. Prints one JSON object on standard output; progress goes to standard error.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <xcb/xcb.h>

#include "commands/commands.hpp"
#include "platform/xcb/x11_connection.hpp"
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
// atoms and the client list, the three window-type atoms, the five workspace atoms, the current
// workspace, their number and names, and whether iconified windows are marked (two atoms and
// _NET_SUPPORTED); then per window _NET_WM_DESKTOP, GetWindowAttributes and _NET_WM_STATE for the
// filter, _NET_WM_WINDOW_TYPE and, inside the inspection, GetWindowAttributes, _NET_WM_PID,
// _NET_WM_NAME and _NET_WM_STATE. Every fixture window has a _NET_WM_NAME, so WM_NAME is never read,
// and every one is on the screen, so WM_STATE is not either.
constexpr int kFixedRoundTrips = 1 + 11 + 1 + 3 + 5 + 3 + 3;
constexpr int kRoundTripsPerWindow = 8;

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

// The requests list_windows makes, in its order, on a connection of its own; answers only freed.
void replay_requests() {
  xcb_connection_t* link = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(link) != 0) throw std::runtime_error("cannot connect for the replay");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(link)).data->root;
  const char* names[] = {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "UTF8_STRING", "_NET_WM_NAME",
                         "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_WINDOW_OPACITY", "WM_CHANGE_STATE", "_NET_ACTIVE_WINDOW"};
  xcb_atom_t atoms[11] = {};
  for (int i = 0; i < 11; ++i) {
    auto* reply = xcb_intern_atom_reply(
        link, xcb_intern_atom(link, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]), nullptr);
    atoms[i] = reply ? reply->atom : 0;
    std::free(reply);
  }
  auto property = [&](xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::uint32_t length) {
    return xcb_get_property_reply(link, xcb_get_property(link, 0, window, name, type, 0, length), nullptr);
  };
  auto attributes = [&](xcb_window_t window) {
    std::free(xcb_get_window_attributes_reply(link, xcb_get_window_attributes(link, window), nullptr));
  };
  auto intern = [&](const char* name) {
    auto* reply = xcb_intern_atom_reply(
        link, xcb_intern_atom(link, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
  };
  auto* list = property(root, atoms[0], XCB_ATOM_WINDOW, 16384);
  const xcb_atom_t window_type = intern("_NET_WM_WINDOW_TYPE");
  intern("_NET_WM_WINDOW_TYPE_DOCK");
  intern("_NET_WM_WINDOW_TYPE_DESKTOP");
  const xcb_atom_t wm_desktop = intern("_NET_WM_DESKTOP");
  const xcb_atom_t current = intern("_NET_CURRENT_DESKTOP");
  const xcb_atom_t number = intern("_NET_NUMBER_OF_DESKTOPS");
  const xcb_atom_t names_atom = intern("_NET_DESKTOP_NAMES");
  intern("WM_STATE");
  std::free(property(root, current, XCB_ATOM_CARDINAL, 16384));
  std::free(property(root, number, XCB_ATOM_CARDINAL, 16384));
  std::free(property(root, names_atom, atoms[2], 4096));
  const xcb_atom_t supported = intern("_NET_SUPPORTED");
  intern("_NET_WM_STATE_HIDDEN");
  std::free(property(root, supported, XCB_ATOM_ATOM, 16384));
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
  const int count = xcb_get_property_value_length(list) / 4;
  for (int i = 0; i < count; ++i) {
    std::free(property(windows[i], wm_desktop, XCB_ATOM_CARDINAL, 16384));
    attributes(windows[i]);
    std::free(property(windows[i], atoms[5], XCB_ATOM_ATOM, 16384));
    std::free(property(windows[i], window_type, XCB_ATOM_ATOM, 16384));
    attributes(windows[i]);
    std::free(property(windows[i], atoms[4], XCB_ATOM_CARDINAL, 16384));
    std::free(property(windows[i], atoms[3], atoms[2], 4096));
    std::free(property(windows[i], atoms[5], XCB_ATOM_ATOM, 16384));
  }
  std::free(list);
  xcb_disconnect(link);
}

std::size_t listed_count() {
  auto answer = commands::list_windows(pavrin_lib::shell::Args(pavrin_lib::shell::Json::object()));
  if (!answer) throw std::runtime_error("list_windows failed: " + answer.error());
  return answer->size();
}

nlohmann::json measure(int count, pavrin_test::FixtureDisplay& probe) {
  if (listed_count() != static_cast<std::size_t>(count)) throw std::runtime_error("list_windows missed windows");
  if (wmctrl_line_count() != count) throw std::runtime_error("wmctrl -lp missed windows");
  const int needed = kFixedRoundTrips + kRoundTripsPerWindow * count;

  // Besides the median round trip, each repetition times as many round trips in a row as list_windows
  // needs, right after it: both then meet the same load on this shared machine, and their ratio is
  // taken repetition by repetition.
  std::vector<double> ours, wmctrl, connect, bare_connect, replay, round_trips, paired, paired_replay, ours_to_replay;
  auto one_repetition = [&](bool keep) {
    const double list_time = seconds_taken([] { listed_count(); });
    double batch_time = 0;
    std::vector<double> batch;
    for (int i = 0; i < needed; ++i) {
      batch.push_back(seconds_taken([&] { probe.sync(); }));
      batch_time += batch.back();
    }
    const double replay_time = seconds_taken(replay_requests);
    const double wmctrl_time = seconds_taken(run_wmctrl);
    const double connect_time = seconds_taken([] {
      if (!platform::xcb::open_x11_connection()) throw std::runtime_error("cannot open an X11 connection");
    });
    const double bare_connect_time = seconds_taken([] { xcb_disconnect(xcb_connect(nullptr, nullptr)); });
    if (!keep) return;
    ours.push_back(list_time);
    bare_connect.push_back(bare_connect_time);
    round_trips.insert(round_trips.end(), batch.begin(), batch.end());
    paired.push_back(list_time / batch_time);
    replay.push_back(replay_time);
    paired_replay.push_back(replay_time / batch_time);
    ours_to_replay.push_back(list_time / replay_time);
    wmctrl.push_back(wmctrl_time);
    connect.push_back(connect_time);
  };
  for (int i = 0; i < 2; ++i) one_repetition(false);
  const int repetitions = repetitions_for(count);
  for (int i = 0; i < repetitions; ++i) one_repetition(true);

  const double round_trip = median(round_trips);
  return {
      {"windows", count},
      {"repetitions", repetitions},
      {"list_windows_s", median(ours)},
      {"round_trip_s", round_trip},
      {"round_trips", needed},
      {"floor_s", round_trip * needed},
      {"paired_floor_ratio", median(paired)},
      {"replay_s", median(replay)},
      {"paired_replay_ratio", median(paired_replay)},
      {"paired_ours_to_replay_ratio", median(ours_to_replay)},
      {"wmctrl_s", median(wmctrl)},
      {"connect_s", median(connect)},
      {"connect_floor_s", round_trip * 12},
      {"bare_connect_s", median(bare_connect)},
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
