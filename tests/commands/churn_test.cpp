// 2,000 random window commands while another client keeps destroying and recreating windows: nothing
// crashes, no command reports success for a window that was already gone, and every error is a sentence;
// and every command, given any hostile value in any argument, answers a short one.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.hpp"
#include "commands/window_details_cache.hpp"
#include "platform/window_id.hpp"
#include "support/fixture_display.hpp"
#include "support/hostile_inputs.hpp"

namespace pavrin_lib::commands {
namespace {

// Stress-tests the window commands in two ways. In the first test a Churner thread, on its own
// display connection, fills a pool of windows and then replaces random members, while the test
// thread picks ids from everything ever created and checks each result against what was already
// destroyed. The two threads share the id sets under mutex_ and signal through two atomics. The
// second test has no churn: it swaps one argument at a time for a hostile value and judges the
// error text, then looks at the target window itself.
constexpr int kCommands = 2000;
constexpr std::size_t kLiveWindows = 6;

// The other client. A window counts as gone only once the server has processed its destruction, so a
// command started after that can never have seen it alive.
class Churner {
 public:
  // The thread starts during construction and uses the other members at once, so thread_ has to
  // stay the last one declared; members are initialised in declaration order.
  Churner() : thread_([this] { run(); }) {}
  ~Churner() {
    stop_ = true;
    thread_.join();
  }

  // Destroyed windows stay in this set, so callers get dead ids as well as live ones.
  std::vector<xcb_window_t> known() {
    std::lock_guard lock(mutex_);
    return {all_.begin(), all_.end()};
  }
  bool gone(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    return gone_.contains(window);
  }
  bool ready() { return started_; }

 private:
  // An exception that leaves a thread's function ends the whole process, so it is turned into a
  // test failure here.
  void run() {
    try {
      churn();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the churning client failed: " << e.what();
      started_ = true;
    }
  }

  void churn() {
    pavrin_test::FixtureDisplay display;
    std::mt19937 random(std::random_device{}());
    std::vector<xcb_window_t> live;
    int made = 0;
    while (!stop_) {
      if (live.size() < kLiveWindows) {
        pavrin_test::WindowDescription description;
        description.net_wm_name = "churn " + std::to_string(made++);
        const auto window = display.create_window(description);
        live.push_back(window);
        std::lock_guard lock(mutex_);
        all_.insert(window);
        // Set after the sixth id is in all_, so a test that waited for the full pool finds ids to
        // pick from.
        if (live.size() == kLiveWindows) started_ = true;
        continue;
      }
      const auto victim = live.begin() + static_cast<long>(random() % live.size());
      // Copied out first, because the erase below invalidates the iterator.
      const xcb_window_t window = *victim;
      live.erase(victim);
      display.destroy_window(window);
      // Without this round trip gone_ could name a window the server still holds, and a command
      // that rightly succeeded on it would count as a false success.
      display.sync();
      std::lock_guard lock(mutex_);
      gone_.insert(window);
    }
  }

  std::mutex mutex_;
  std::set<xcb_window_t> all_;
  std::set<xcb_window_t> gone_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> started_ = false;
  std::thread thread_;
};

TEST(Churn, RandomCommandsAgainstVanishingWindows) {
  Churner churner;
  pavrin_test::FixtureDisplay fixture;
  ASSERT_TRUE(fixture.wait_until([&] { return churner.ready(); }, std::chrono::seconds(60)));

  WindowState state;
  std::mt19937 random(std::random_device{}());
  std::map<std::string, int> successes;
  std::map<std::string, int> false_successes;
  std::vector<std::string> not_sentences;
  for (int i = 0; i < kCommands; ++i) {
    const auto known = churner.known();
    const xcb_window_t window = known[random() % known.size()];
    const std::string id = platform::format_window_id(window);
    // Asked before the command runs. A window that dies during the command is not held against it,
    // since success and failure are both fair then.
    const bool gone_before = churner.gone(window);
    std::string name;
    shell::CommandResult result;
    // Values 0 to 4 act on the chosen window; 5 and 6 are the list commands, which take no id and
    // so are left out of the false-success check.
    switch (random() % 7) {
      case 0: name = "hide_window"; result = hide_window(shell::Args(shell::Json{{"id", id}}), state); break;
      case 1: name = "restore_hidden_window"; result = restore_hidden_window(shell::Args(shell::Json{{"id", id}}), state); break;
      case 2:
        name = "set_window_opacity";
        result = set_window_opacity(shell::Args(shell::Json{{"id", id}, {"opacity", static_cast<int>(random() % 101)}}), state);
        break;
      case 3: name = "restore_window_opacity"; result = restore_window_opacity(shell::Args(shell::Json{{"id", id}}), state); break;
      case 4:
        name = "set_window_topmost";
        result = set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", random() % 2 == 0}}), state);
        break;
      case 5: name = "list_windows"; result = list_windows(shell::Args(shell::Json::object())); break;
      default: name = "list_hidden_windows"; result = list_hidden_windows(shell::Args(shell::Json::object()), state); break;
    }
    const bool about_the_window = !name.starts_with("list_");
    if (result) {
      ++successes[name];
      if (about_the_window && gone_before) ++false_successes[name + " " + id];
    } else if (auto problem = pavrin_test::answer_problem(result.error()); !problem.empty()) {
      not_sentences.push_back(name + ": " + problem + ": " + result.error());
    }
  }
  // Comparing with an empty map, rather than a count, makes a failure print the commands and ids
  // involved.
  EXPECT_EQ(false_successes, (std::map<std::string, int>{}));
  EXPECT_EQ(not_sentences, std::vector<std::string>{});
  // The run would prove nothing if every command failed.
  EXPECT_GT(successes["set_window_opacity"], 0);
  EXPECT_GT(successes["hide_window"], 0);
}

// Each hostile value in each argument of each command, the other arguments sound: nothing is done, and the
// answer is a short sentence whatever the value was.
TEST(Churn, EveryCommandAnswersAnyHostileArgumentWithAShortSentence) {
  pavrin_test::FixtureDisplay fixture;
  const auto window = fixture.create_window({.net_wm_name = "target of hostile calls"});
  const std::string id = platform::format_window_id(window);
  WindowState state;
  WindowDetailsCache details{DesktopLookup{}};
  using Run = std::function<CommandResult(const Args&)>;
  const struct {
    const char* name;
    Run run;
    shell::Json sound;  // arguments that would be accepted
  } commands[] = {
      {"hide_window", [&](const Args& a) { return hide_window(a, state); }, {{"id", "0"}}},
      {"restore_hidden_window", [&](const Args& a) { return restore_hidden_window(a, state); }, {{"id", id}}},
      {"hide_program_windows", [&](const Args& a) { return hide_program_windows(a, state); }, {{"programPath", "/nowhere"}}},
      {"show_program_windows", [&](const Args& a) { return show_program_windows(a, state); }, {{"programPath", "/nowhere"}}},
      {"set_window_opacity", [&](const Args& a) { return set_window_opacity(a, state); }, {{"id", id}, {"opacity", 50}}},
      {"restore_window_opacity", [&](const Args& a) { return restore_window_opacity(a, state); }, {{"id", id}}},
      {"set_window_topmost", [&](const Args& a) { return set_window_topmost(a, state); }, {{"id", id}, {"topmost", true}}},
      {"describe_windows", [&](const Args& a) { return describe_windows(a, details); }, {{"ids", {id}}, {"iconSize", 16}}},
  };
  std::vector<std::string> problems;
  std::size_t answers = 0;
  for (const auto& command : commands) {
    for (const auto& [key, sound_value] : command.sound.items()) {
      for (const auto& input : pavrin_test::hostile_inputs()) {
        shell::Json arguments = command.sound;
        // A fresh copy for each input keeps the other arguments sound. For set_window_opacity, id
        // and opacity are each replaced in turn, so it runs twice per hostile input.
        arguments[key] = input.value;
        const auto result = command.run(Args(arguments));
        // An accepted value is not a failure by itself; the checks on the window at the end show
        // whether it had an effect there.
        if (result) continue;
        ++answers;
        if (auto problem = pavrin_test::answer_problem(result.error()); !problem.empty()) {
          // The answer is cut to 200 characters, so one that echoes a huge input does not flood
          // the report.
          problems.push_back(std::string(command.name) + " with " + input.what + " as " + key + ": " + problem + ": " +
                             result.error().substr(0, 200));
        }
      }
    }
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
  // Guards against passing with hardly any refusals. The table has 11 arguments in all, so this
  // takes more than nine refused inputs per argument on average.
  EXPECT_GT(answers, 100u);
  // Nothing hostile got through to the window.
  EXPECT_EQ(fixture.map_state(window), XCB_MAP_STATE_VIEWABLE);
  // The test never sets an opacity with sound arguments only, so a value here would come from a
  // hostile call.
  EXPECT_EQ(fixture.opacity(window), std::nullopt);
}

}  // namespace
}  // namespace pavrin_lib::commands
