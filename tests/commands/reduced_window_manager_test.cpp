// A desktop whose window manager announces neither iconifying nor always-on-top in _NET_SUPPORTED
// (as weston's XWayland window manager does): the commands that need them refuse instead of
// answering success for a request nobody carries out. The test writes the root properties itself.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

const std::string kNoHiding = "当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。";
const std::string kNoAbove = "当前窗口管理器没有声明支持 _NET_WM_STATE_ABOVE（窗口置顶），无法设置窗口置顶。";

std::string error_of(const shell::CommandResult& result) {
  return result ? "<succeeded: " + result->dump() + ">" : result.error();
}

class ReducedWindowManager : public testing::Test {
 protected:
  void SetUp() override {
    pavrin_test::WindowDescription description;
    description.net_wm_name = "sleeping";
    description.pid = static_cast<std::uint32_t>(sleeper.pid());
    window = fixture.create_window(description);
    fixture.set_client_lists(std::vector{window}, std::nullopt);
    path = std::filesystem::read_symlink("/proc/" + std::to_string(sleeper.pid()) + "/exe");
  }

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
  fixture.delete_property(fixture.root(), "_NET_SUPPORTED");
  fixture.sync();
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kNoHiding);
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", true}}), state)), kNoAbove);

  EXPECT_TRUE((*state.hidden_windows.lock())->empty());
  EXPECT_TRUE((*state.saved_topmost.lock())->empty());
  EXPECT_EQ(fixture.map_state(window), XCB_MAP_STATE_VIEWABLE);
  EXPECT_FALSE(fixture.above(window));
}

TEST_F(ReducedWindowManager, EachHintUnlocksOnlyItsOwnCommand) {
  const std::string id = platform::format_window_id(window);
  announce({"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), kNoHiding);
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", true}}), state)), "<succeeded: null>");
  announce({"_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"});
  EXPECT_EQ(error_of(set_window_topmost(shell::Args(shell::Json{{"id", id}, {"topmost", false}}), state)), kNoAbove);
  // Without a window manager nothing iconifies the window; the command only answers what it asked for.
  EXPECT_EQ(error_of(hide_window(shell::Args(shell::Json{{"id", id}}), state)), "<succeeded: null>");
  EXPECT_EQ(error_of(hide_program_windows(shell::Args(shell::Json{{"programPath", path}}), state)), "<succeeded: 1>");
}

}  // namespace
}  // namespace pavrin_lib::commands
