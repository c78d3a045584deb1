// hide_window and restore_hidden_window in process, one round at a time on demand, beside the page's own rounds.
//
// Usage: pavrin-bench-hide-restore ID...   (windows on $DISPLAY, ids as list_windows writes them)
//
// Reads one word per line on standard input and answers each with one JSON line:
//   round  hides every window, then restores every window, timing each command; then waits (untimed)
//          until every window is viewable again and measures a batch of GetInputFocus round trips.
//          Answers {"hide_s": …, "restore_s": …, "round_trip_s": …}: mean time per window of each
//          phase (as the page measures its own rounds) and the median round trip.
//   wait   waits until every window is viewable again (after someone else's round); answers {}.
// Any failure is answered {"error": "…"} and ends the program.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "platform/window_id.hpp"
#include "support/fixture_display.hpp"
#include "timing.hpp"

namespace {

using pavrin_bench::median;
using pavrin_bench::seconds_taken;
namespace commands = pavrin_lib::commands;
using pavrin_lib::shell::Args;
using pavrin_lib::shell::Json;

constexpr int kRoundTripsPerRound = 200;

void wait_until_all_shown(pavrin_test::FixtureDisplay& display, const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    auto window = pavrin_lib::platform::parse_window_id(id);
    if (!window || !display.wait_until_shown(*window)) throw std::runtime_error("window " + id + " did not come back");
  }
}

nlohmann::json round(pavrin_test::FixtureDisplay& display, const std::vector<std::string>& ids) {
  pavrin_lib::state::WindowState state;
  std::vector<double> hide, restore, round_trips;
  auto timed = [&](auto command, const std::string& id, std::vector<double>& into) {
    const Args args(Json{{"id", id}});
    pavrin_lib::shell::CommandResult answer;
    into.push_back(seconds_taken([&] { answer = command(args, state); }));
    if (!answer) throw std::runtime_error(id + ": " + answer.error());
  };
  for (const auto& id : ids) timed(commands::hide_window, id, hide);
  for (const auto& id : ids) timed(commands::restore_hidden_window, id, restore);
  wait_until_all_shown(display, ids);
  for (int i = 0; i < kRoundTripsPerRound; ++i) round_trips.push_back(seconds_taken([&] { display.sync(); }));
  auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return sum / static_cast<double>(values.size());
  };
  return {{"hide_s", mean(hide)}, {"restore_s", mean(restore)}, {"round_trip_s", median(round_trips)}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> ids(argv + 1, argv + argc);
  try {
    pavrin_test::FixtureDisplay display;
    for (std::string word; std::getline(std::cin, word);) {
      if (word == "round") {
        std::cout << round(display, ids).dump() << std::endl;
      } else if (word == "wait") {
        wait_until_all_shown(display, ids);
        std::cout << "{}" << std::endl;
      } else {
        throw std::runtime_error("unknown request: " + word);
      }
    }
  } catch (const std::exception& e) {
    std::cout << nlohmann::json{{"error", e.what()}}.dump() << std::endl;
    return 1;
  }
  return 0;
}
