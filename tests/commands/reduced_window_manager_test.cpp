// A desktop whose window manager announces neither iconifying nor always-on-top in _NET_SUPPORTED
// (as weston's XWayland window manager does), or announces iconifying and ignores it (as i3 does):
// the commands that need them refuse instead of answering success for a request nobody carries out.
// The test writes the root properties itself.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "state/change_journal.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

// The tests compare these texts in full, so a refusal given for the wrong reason fails as surely
// as a success. The first two mean that the hint is not announced; the third means that it is, yet
// the window stayed on the screen.
const std::string kNoHiding = "当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。";
const std::string kNoAbove = "当前窗口管理器没有声明支持 _NET_WM_STATE_ABOVE（窗口置顶），无法设置窗口置顶。";
const std::string kIgnored = "窗口管理器没有执行隐藏请求，窗口仍然显示在屏幕上。";

// Takes the file byte for byte. One that cannot be opened gives an empty string, because the
// iterators are at their end at once.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Folds both outcomes into one string, so a single comparison checks them and an unwanted success
// shows its value. A command that answers null gives "<succeeded: null>".
std::string error_of(const shell::CommandResult& result) {
  return result ? "<succeeded: " + result->dump() + ">" : result.error();
}

class ReducedWindowManager : public testing::Test {
 protected:
  // The window carries the pid of a living process and stands in the client list, because
  // hide_program_windows has to find it by its program's path.
  void SetUp() override {
    pavrin_test::WindowDescription description;
    description.net_wm_name = "sleeping";
    description.pid = static_cast<std::uint32_t>(sleeper.pid());
    window = fixture.create_window(description);
    fixture.set_client_lists(std::vector{window}, std::nullopt);
    // Read from the running process rather than spelled out, as the place of sleep differs between
    // systems and may be a link.
    path = std::filesystem::read_symlink("/proc/" + std::to_string(sleeper.pid()) + "/exe");
  }

  // Each call replaces the whole list, so hints from an earlier call are gone. An empty vector
  // leaves the property in place with no atoms in it, which is not the same as deleting it.
  void announce(const std::vector<std::string>& hints) {
    std::vector<std::uint32_t> atoms;
    for (const auto& hint : hints) atoms.push_back(fixture.atom(hint));
    fixture.set_u32_property(fixture.root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, atoms);
    fixture.sync();
  }

  pavrin_test::ChildProcess sleeper{{"sleep", "1000"}};
  pavrin_test::FixtureDisplay fixture;
  xcb_window_t window = 0;
  std::string path;
  WindowState state;
};

TEST_F(ReducedWindowManager, MissingHintsAreRefusedAndNothingIsRecorded) {
  const std::string id = platform::format_window_id(window);
  // The first list supports window states in general but lacks the two that matter here; the
  // second announces nothing.
  const std::vector<std::vector<std::string>> reduced = {
      {"_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"},
      {},
  };
  for (const auto& hints : reduced) {
    SCOPED_TRACE(hints.size());
    announce(hints);
    EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kNoHiding);
    EXPECT_EQ(error_of(hide_program_windows(shell::Args(shell::Json{{"programPath", path}}), state)), kNoHiding);
    EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", true}}), state)), kNoAbove);
  }
  // Third case: the property is absent, not just empty, and must lead to the same refusals.
  fixture.delete_property(fixture.root(), "_NET_SUPPORTED");
  fixture.sync();
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kNoHiding);
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", true}}), state)), kNoAbove);

  // A refused command must leave no record, or a later restore would act on a window that was
  // never changed.
  EXPECT_TRUE((*state.hidden_windows.lock())->empty());
  EXPECT_TRUE((*state.saved_topmost.lock())->empty());
  EXPECT_EQ(fixture.map_state(window), XCB_MAP_STATE_VIEWABLE);
  EXPECT_FALSE(fixture.above(window));
}

TEST_F(ReducedWindowManager, EachHintUnlocksOnlyItsOwnCommand) {
  const std::string id = platform::format_window_id(window);
  // The topmost request succeeds on the announcement alone, since no window manager runs here to
  // carry it out.
  announce({"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kNoHiding);
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", true}}), state)), "<succeeded: null>");
  // With the hints swapped, even taking topmost off is refused, so the command goes by the list as
  // it stands now.
  announce({"_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"});
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", false}}), state)), kNoAbove);
}

// Hiding announced but nobody carrying it out (as under i3): the hide is refused rather than reported
// done, nothing is recorded or journaled, and from then on hides are refused at once and the desktop's
// facts say iconifying does not work, until another window manager takes the screen.
TEST_F(ReducedWindowManager, AnnouncedHidingThatNothingCarriesOutIsRefused) {
  const std::string id = platform::format_window_id(window);
  // EWMH identifies a running window manager by a window that the root names and that names itself
  // in the same property, hence the two writes below.
  const auto check = fixture.create_window({.net_wm_name = "Pretending WM", .map = false});
  fixture.set_u32_property(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
  fixture.set_u32_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
  announce({"_NET_CLIENT_LIST", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"});
  // The process id keeps test programs running at the same time out of each other's journals.
  const auto base = std::filesystem::temp_directory_path() / ("reduced-wm-" + std::to_string(getpid()));
  state.journal.open(base.string(), "journal");
  // True only if the journal parses, has an entry for this window and marks it hidden.
  auto journaled_hidden = [&] {
    auto written = state::parse_journal(read_file(state.journal.path()));
    return written && written->windows.contains(window) && written->windows.at(window).hidden;
  };
  auto iconify_fact = [&] { return (*desktop_facts(shell::Args(shell::Json::object()), state))["window_manager"]["iconify"]; };
  EXPECT_EQ(iconify_fact(), true);

  // A window the window manager does not let the user minimise tells nothing about the others.
  fixture.set_u32_property(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM, {fixture.atom("_NET_WM_ACTION_CLOSE")});
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kIgnored);
  EXPECT_EQ(iconify_fact(), true);

  // Without the restriction nothing excuses the window manager, so this failure counts for the
  // whole desktop.
  fixture.delete_property(window, "_NET_WM_ALLOWED_ACTIONS");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kIgnored);
  // The first verdict must have used up the full waiting time, since a slow window manager might
  // still have obeyed.
  EXPECT_GE(std::chrono::steady_clock::now() - started, platform::kIconifyPatience);
  EXPECT_FALSE(journaled_hidden());
  EXPECT_EQ(iconify_fact(), false);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kIgnored);
  EXPECT_EQ(error_of(hide_program_windows(shell::Args(shell::Json{{"programPath", path}}), state)), kIgnored);
  // Two commands together take less than one waiting time, so neither of them waited again.
  EXPECT_LT(std::chrono::steady_clock::now() - again, platform::kIconifyPatience);

  EXPECT_TRUE((*state.hidden_windows.lock())->empty());
  EXPECT_TRUE((*list_hidden_windows(shell::Args(shell::Json::object()), state)).empty());
  EXPECT_FALSE(journaled_hidden());
  EXPECT_EQ(fixture.map_state(window), XCB_MAP_STATE_VIEWABLE);

  // A different check window means a different window manager. The fact turns true again although
  // _NET_SUPPORTED was not touched, so the verdict belonged to the old one.
  const auto next = fixture.create_window({.net_wm_name = "Next WM", .map = false});
  fixture.set_u32_property(next, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {next});
  fixture.set_u32_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {next});
  fixture.sync();
  EXPECT_EQ(iconify_fact(), true);
  fixture.delete_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK");
  // The journal is given up before its directory is removed.
  state.journal.discard();
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace pavrin_lib::commands
