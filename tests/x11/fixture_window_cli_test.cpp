// pavrin-fixture-window, which other test suites use for real client windows, under openbox.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/xcb/x11_window_control.hpp"
#include "support/fixture_display.hpp"
#include "support/listed_windows.hpp"
#include "support/fixture_windows.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::FixtureDisplay;
using pavrin_test::FixtureWindows;

// Starts the program with four window descriptions, checks them through the same enumeration and
// property reads the library offers, then closes the program and checks that its windows and the
// process it started are gone.
TEST(FixtureWindowCli, WindowsAppearAsDescribedAndGoWithTheProgram) {
  FixtureDisplay display;
  // The options before the first --window describe the first window, and each --window begins the
  // next. ids() follows the same order.
  FixtureWindows windows({"--title", "Editor one", "--program", "sleep 1000",
                          "--window", "--title", "Editor two", "--program", "sleep 1000", "--above",
                          "--window", "--wm-name", "legacy", "--pid", "0", "--opacity", "2147483648",
                          "--window", "--title", "never mapped", "--unmapped"});
  ASSERT_EQ(windows.ids().size(), 4u);

  const auto listed = pavrin_test::listed_windows_by_id();
  // Four ids but three listed windows: the unmapped one exists on the server and is left out of
  // the enumeration.
  ASSERT_EQ(listed.size(), 3u);
  const auto& one = listed.at(windows.ids()[0]);
  const auto& two = listed.at(windows.ids()[1]);
  const auto& legacy = listed.at(windows.ids()[2]);
  EXPECT_EQ(one.title, "Editor one");
  EXPECT_EQ(two.title, "Editor two");
  EXPECT_EQ(legacy.title, "legacy");
  const std::string sleep_path = std::filesystem::canonical("/usr/bin/sleep").string();
  EXPECT_EQ(one.program_path, sleep_path);
  EXPECT_EQ(two.program_path, sleep_path);
  EXPECT_NE(one.process_id, 0u);
  EXPECT_EQ(one.process_id, two.process_id);  // one process for the same command
  EXPECT_EQ(legacy.process_id, 0u);
  EXPECT_EQ(legacy.program_path, "");
  EXPECT_FALSE(one.is_topmost);
  EXPECT_TRUE(two.is_topmost);

  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  const auto legacy_id = parse_window_id(windows.ids()[2]);
  ASSERT_TRUE(legacy_id.has_value());
  // There are two layers: the outer result tells whether the read worked, the inner optional
  // whether the property was set.
  auto opacity = read_window_opacity(*conn, *legacy_id);
  ASSERT_TRUE(opacity.has_value()) << opacity.error();
  EXPECT_EQ(*opacity, std::optional<std::uint32_t>(2147483648u));
  const auto unmapped = parse_window_id(windows.ids()[3]);
  ASSERT_TRUE(unmapped.has_value());
  EXPECT_EQ(get_window_map_state(*conn, *unmapped), MapState::Unmapped);

  // close() returns a wait status, so it is taken apart with the wait macros. The records in
  // listed are a snapshot and stay usable afterwards.
  const int status = windows.close();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The server destroys them when it notices the program's link is gone; openbox then updates its list.
  EXPECT_TRUE(display.wait_until([&] { return !display.map_state(*legacy_id).has_value(); }));
  EXPECT_FALSE(window_exists(*conn, *legacy_id));
  // Signal 0 delivers nothing and only tests whether the process exists. An ended child that
  // nobody has waited for would still count as existing, so it must have been reaped too.
  EXPECT_EQ(kill(static_cast<pid_t>(one.process_id), 0), -1) << "the started program outlived the fixture";
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
