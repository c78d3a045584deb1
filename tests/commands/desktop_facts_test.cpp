// desktop_facts on a bare X server: a window manager's check window and hints as the test writes
// them, a real compositing manager, and the session variables that mean Wayland.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using shell::Json;

Json facts(WindowState& state) {
  auto answer = desktop_facts(Args(Json::object()), state);
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return answer ? *answer : Json();
}

Json facts() {
  WindowState fresh;
  return facts(fresh);
}

class DesktopFacts : public testing::Test {
 protected:
  // What an EWMH window manager leaves on the root: a check window naming itself, and its hints.
  xcb_window_t pretend_window_manager(const std::string& name, const std::vector<std::string>& supported) {
    const auto check = fixture.create_window({.net_wm_name = name, .map = false});
    fixture.set_u32_property(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
    fixture.set_u32_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
    std::vector<std::uint32_t> atoms;
    for (const auto& hint : supported) atoms.push_back(fixture.atom(hint));
    fixture.set_u32_property(fixture.root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, atoms);
    fixture.sync();
    return check;
  }

  void TearDown() override {
    fixture.delete_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK");
    fixture.delete_property(fixture.root(), "_NET_SUPPORTED");
    fixture.sync();
  }

  FixtureDisplay fixture;
};

TEST_F(DesktopFacts, WindowManagerHintsAsTheRootNamesThem) {
  struct Case {
    const char* what;
    std::optional<std::string> name;
    std::vector<std::string> supported;
    Json window_manager;
  };
  const std::vector<Case> cases = {
      {"no window manager", std::nullopt, {},
       {{"name", nullptr}, {"client_list", false}, {"iconify", false}, {"always_on_top", false}}},
      {"a list but neither hint", "Bare WM", {"_NET_CLIENT_LIST"},
       {{"name", "Bare WM"}, {"client_list", true}, {"iconify", false}, {"always_on_top", false}}},
      {"every hint", "Full WM", {"_NET_CLIENT_LIST", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE"},
       {{"name", "Full WM"}, {"client_list", true}, {"iconify", true}, {"always_on_top", true}}},
      {"minimising as an allowed action", "Action WM", {"_NET_WM_ACTION_MINIMIZE"},
       {{"name", "Action WM"}, {"client_list", false}, {"iconify", true}, {"always_on_top", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name) pretend_window_manager(*c.name, c.supported);
    EXPECT_EQ(facts()["window_manager"], c.window_manager);
  }
}

TEST_F(DesktopFacts, AStaleCheckWindowIsNoWindowManager) {
  pretend_window_manager("Gone WM", {"_NET_WM_STATE_ABOVE"});
  const auto other = fixture.create_window({.net_wm_name = "not the check window", .map = false});
  fixture.set_u32_property(fixture.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {other});
  fixture.sync();
  EXPECT_EQ(facts()["window_manager"]["name"], nullptr);
}

// A window manager seen to ignore iconify requests (as i3 does) is told as unable to iconify for the
// rest of the run; one that takes the screen after it is judged by its own hints again.
TEST_F(DesktopFacts, IconifyingSeenIgnoredIsToldAsMissing) {
  WindowState state;
  const auto ignoring = pretend_window_manager("Tiling WM", {"_NET_CLIENT_LIST", "_NET_WM_STATE_HIDDEN"});
  EXPECT_EQ(facts(state)["window_manager"]["iconify"], true);
  state.ignored_iconify.remember(ignoring);
  EXPECT_EQ(facts(state)["window_manager"]["iconify"], false);
  EXPECT_EQ(facts(state)["window_manager"]["client_list"], true);
  pretend_window_manager("Next WM", {"_NET_CLIENT_LIST", "_NET_WM_STATE_HIDDEN"});
  EXPECT_EQ(facts(state)["window_manager"]["iconify"], true);
}

TEST_F(DesktopFacts, ACompositingManagerIsSeenOnceItRuns) {
  // The selection changes hands when xcompmgr has started or the server has seen it go; each
  // answer is a round trip, so this waits on the server rather than on a clock.
  auto becomes = [](bool compositing) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (facts()["compositing"] != compositing) {
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  };
  EXPECT_EQ(facts()["compositing"], false);
  ChildProcess compositor({"xcompmgr"});
  EXPECT_TRUE(becomes(true));
  compositor.terminate();
  EXPECT_TRUE(becomes(false));
}

TEST_F(DesktopFacts, WaylandSessionsAndWhereShortcutsWork) {
  struct Case {
    const char* wayland_display;
    const char* session_type;
    bool wayland;
    const char* where;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, "everywhere"},
      {nullptr, "x11", false, "everywhere"},
      {"", "x11", false, "everywhere"},
      {"wayland-0", nullptr, true, "x11_focus"},
      {nullptr, "wayland", true, "x11_focus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wayland_display ? c.wayland_display : "-") + "/" + (c.session_type ? c.session_type : "-"));
    c.wayland_display ? setenv("WAYLAND_DISPLAY", c.wayland_display, 1) : unsetenv("WAYLAND_DISPLAY");
    c.session_type ? setenv("XDG_SESSION_TYPE", c.session_type, 1) : unsetenv("XDG_SESSION_TYPE");
    const Json answer = facts();
    EXPECT_EQ(answer["wayland"], c.wayland);
    EXPECT_EQ(answer["shortcuts"], (Json{{"available", true}, {"where", c.where}}));
  }
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
}

}  // namespace
}  // namespace pavrin_lib::commands
