// Commands that list windows on a desktop whose window manager publishes no client list.
#include <gtest/gtest.h>

#include "commands/commands.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

TEST(WithoutWindowManager, ListingCommandsSayThereIsNoList) {
  pavrin_test::FixtureDisplay fixture;
  pavrin_test::WindowDescription description;
  description.net_wm_name = "unmanaged";
  fixture.create_window(description);
  WindowState state;
  const std::string no_list = "X11 窗口管理器没有提供 EWMH 窗口列表。";

  auto listed = list_windows(Args(shell::Json::object()));
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error(), no_list);
  auto hidden = hide_program_windows(Args(shell::Json{{"programPath", "/usr/bin/sleep"}}), state);
  ASSERT_FALSE(hidden.has_value());
  EXPECT_EQ(hidden.error(), no_list);
}

}  // namespace
}  // namespace pavrin_lib::commands
