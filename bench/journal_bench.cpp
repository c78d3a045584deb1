// What the change journal adds to each changing command: the same commands on the same window with
// the journal on and off, pair by pair.
//
// Usage: pavrin-bench-journal [REPETITIONS]   (default 201)
//
// Starts its own Xvfb and openbox and creates 21 fixture windows, owned by a stand-in process. The journal of the "on" side is
// opened in a private folder under a fresh directory in the runtime directory (as the program's own
// journal is: $XDG_RUNTIME_DIR, else the temporary directory) and already holds 20 changed windows,
// as a busy session would. Each repetition runs every command once on the 21st window with the
// journal off and once with it on, in alternating order, so both see the same machine. Prints one
// JSON object on standard output: per command the median time with and without the journal and the
// median of the paired differences.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "os/private_files.hpp"
#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"
#include "support/x_server.hpp"
#include "timing.hpp"

namespace {

using pavrin_bench::median;
using pavrin_bench::seconds_taken;
namespace commands = pavrin_lib::commands;
using pavrin_lib::shell::Args;
using pavrin_lib::shell::CommandResult;
using pavrin_lib::shell::Json;
using State = pavrin_lib::state::WindowState;

struct Step {
  const char* name;
  std::function<CommandResult(State&)> run;
};

void must(const CommandResult& answer, const std::string& what) {
  if (!answer) throw std::runtime_error(what + ": " + answer.error());
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 201;
  try {
    pavrin_test::XServer server({.window_manager = true});
    pavrin_test::FixtureDisplay display;
    // Windows of the measuring process itself would be refused as the program's own.
    pavrin_test::ChildProcess owner({"sleep", "infinity"});
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 21; ++i) {
      pavrin_test::WindowDescription description;
      description.net_wm_name = "window " + std::to_string(i);
      description.pid = static_cast<std::uint32_t>(owner.pid());
      windows.push_back(display.create_window(description));
    }
    const xcb_window_t measured = windows.back();
    const std::string id = pavrin_lib::platform::format_window_id(measured);

    // Where the program keeps its journal: the runtime directory (a tmpfs on a desktop) when there is one.
    std::string pattern = pavrin_lib::os::runtime_base_directory() + "/pavrin-bench-journal-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const std::filesystem::path base = pattern;
    State off;
    State on;
    on.journal.open(base.string(), "journal");
    for (int i = 0; i < 20; ++i) {
      const Args args(Json{{"id", pavrin_lib::platform::format_window_id(windows[i])}, {"opacity", 90}});
      must(commands::set_window_opacity(args, on), "opacity of a background window");
    }
    if (auto problem = on.journal.problem()) throw std::runtime_error(*problem);

    const std::vector<Step> steps{
        {"set_window_opacity, first change",
         [&](State& s) { return commands::set_window_opacity(Args(Json{{"id", id}, {"opacity", 40}}), s); }},
        {"set_window_opacity, later change",
         [&](State& s) { return commands::set_window_opacity(Args(Json{{"id", id}, {"opacity", 60}}), s); }},
        {"restore_window_opacity", [&](State& s) { return commands::restore_window_opacity(Args(Json{{"id", id}}), s); }},
        {"set_window_topmost", [&](State& s) { return commands::set_window_topmost(Args(Json{{"id", id}, {"topmost", true}}), s); }},
        {"hide_window", [&](State& s) { return commands::hide_window(Args(Json{{"id", id}}), s); }},
        {"restore_hidden_window", [&](State& s) { return commands::restore_hidden_window(Args(Json{{"id", id}}), s); }},
    };
    std::vector<std::vector<double>> without(steps.size()), with(steps.size()), extra(steps.size());
    auto round = [&](State& state, std::vector<std::vector<double>>& into) {
      for (std::size_t i = 0; i < steps.size(); ++i) {
        CommandResult answer;
        into[i].push_back(seconds_taken([&] { answer = steps[i].run(state); }));
        must(answer, steps[i].name);
        // Untimed: the next hide needs the window shown again, the next topmost the state cleared.
        if (std::string_view(steps[i].name) == "restore_hidden_window" && !display.wait_until_shown(measured)) {
          throw std::runtime_error("the window did not come back");
        }
      }
      must(commands::set_window_topmost(Args(Json{{"id", id}, {"topmost", false}}), state), "topmost off");
      // Forget the always-on-top entry, as only the exit pass would: every round starts alike.
      if (auto saved = state.saved_topmost.lock()) (*saved)->erase(measured);
    };
    for (int r = 0; r < repetitions; ++r) {
      const auto before_off = without[0].size();
      if (r % 2 == 0) {
        round(off, without);
        round(on, with);
      } else {
        round(on, with);
        round(off, without);
      }
      for (std::size_t i = 0; i < steps.size(); ++i) extra[i].push_back(with[i].back() - without[i][before_off]);
    }
    nlohmann::json result = nlohmann::json::array();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      result.push_back({{"command", steps[i].name},
                        {"without_s", median(without[i])},
                        {"with_s", median(with[i])},
                        {"extra_s", median(extra[i])}});
    }
    std::cout << nlohmann::json{{"repetitions", repetitions}, {"journal", result}}.dump() << std::endl;
    std::filesystem::remove_all(base);
  } catch (const std::exception& e) {
    std::cout << nlohmann::json{{"error", e.what()}}.dump() << std::endl;
    return 1;
  }
  return 0;
}
