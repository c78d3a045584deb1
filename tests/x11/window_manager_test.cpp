// Window operations under a real EWMH window manager (openbox): hiding, showing, always-on-top,
// opacity, and windows that are gone.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/xcb/x11_window_control.hpp"
#include "support/fixture_display.hpp"
#include "support/results.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::error_of;
using pavrin_test::FixtureDisplay;
using pavrin_test::kSucceeded;
using pavrin_test::WindowDescription;

// Drives the library's window operations against windows on a fixture display and checks what the
// window manager and the X server make of them. Requests go out on conn, while the fixture creates
// the windows and reads properties and map states back over its own link, so most results are not
// judged by the library alone. Changes that the window manager carries out arrive later than the
// call's success, so tests first assert success and then wait for the effect before looking
// further. Opacity is read back at once, without a wait.
class WindowManager : public testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, which is why the tests can
  // dereference conn without checking it.
  void SetUp() override {
    ASSERT_TRUE(fixture.window_manager_running());
    auto opened = open_x11_connection();
    ASSERT_TRUE(opened.has_value()) << opened.error();
    conn.emplace(std::move(*opened));
  }

  xcb_window_t managed_window(const std::string& title) {
    WindowDescription described;
    described.net_wm_name = title;
    return fixture.create_window(described);
  }

  // An empty result means either that the window is not listed or that listing failed. The second
  // case also records a test failure, so a check that a window is absent cannot pass on a failed
  // listing.
  std::optional<WindowInfo> listed(xcb_window_t window) {
    auto windows = list_client_windows();
    EXPECT_TRUE(windows.has_value()) << windows.error();
    if (!windows) return std::nullopt;
    const auto found = std::ranges::find(*windows, format_window_id(window), &WindowInfo::id);
    if (found == windows->end()) return std::nullopt;
    return *found;
  }

  // A window without the _NET_WM_STATE property counts as not having the state.
  bool has_state(xcb_window_t window, const char* state) {
    const auto states = fixture.read_u32_property(window, "_NET_WM_STATE");
    return states && std::ranges::find(*states, fixture.atom(state)) != states->end();
  }

  bool iconified(xcb_window_t window) {
    return fixture.map_state(window) != XCB_MAP_STATE_VIEWABLE && has_state(window, "_NET_WM_STATE_HIDDEN");
  }

  // Not the negation of iconified(): a window whose map state has changed but whose hidden state
  // has not is neither, so waiting on either one lasts until both agree.
  bool shown(xcb_window_t window) {
    return fixture.map_state(window) == XCB_MAP_STATE_VIEWABLE && !has_state(window, "_NET_WM_STATE_HIDDEN");
  }

  FixtureDisplay fixture;
  // Empty until SetUp fills it. Declared after the fixture, so it is destroyed first.
  std::optional<X11Connection> conn;
};

TEST_F(WindowManager, IconifiedWindowLeavesTheListAndShowHiddenWindowBringsItBack) {
  const auto w = managed_window("hide me");
  ASSERT_TRUE(listed(w).has_value());

  ASSERT_EQ(error_of(iconify_window(*conn, w)), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return iconified(w); }));
  EXPECT_FALSE(listed(w).has_value());
  EXPECT_NE(get_window_map_state(*conn, w), MapState::Viewable);

  ASSERT_EQ(error_of(show_hidden_window(*conn, w, server_time(*conn))), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return shown(w); }));
  // Asked for as a task list asks, with the server's time, the window comes back with the focus.
  EXPECT_TRUE(fixture.wait_until([&] {
    // Compares the whole property, so it must hold exactly one value, this window.
    return fixture.read_u32_property(fixture.root(), "_NET_ACTIVE_WINDOW") == std::vector<std::uint32_t>{w};
  }));
  const auto back = listed(w);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->title, "hide me");
}

TEST_F(WindowManager, QuietShowBringsAnIconifiedWindowBack) {
  const auto w = managed_window("quiet");
  ASSERT_EQ(error_of(iconify_window(*conn, w)), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return iconified(w); }));
  ASSERT_EQ(error_of(show_window_quietly(*conn, w, server_time(*conn))), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return shown(w); }));
  EXPECT_TRUE(listed(w).has_value());
}

TEST_F(WindowManager, AlwaysOnTopFollowsSetWindowAbove) {
  const auto w = managed_window("on top");
  EXPECT_FALSE(window_has_state(*conn, w, conn->atoms().net_wm_state_above));
  // Removing a state the window does not have is sent anyway and succeeds.
  EXPECT_EQ(error_of(set_window_above(*conn, w, false)), kSucceeded);

  ASSERT_EQ(error_of(set_window_above(*conn, w, true)), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return has_state(w, "_NET_WM_STATE_ABOVE"); }));
  EXPECT_TRUE(window_has_state(*conn, w, conn->atoms().net_wm_state_above));
  const auto record = listed(w);
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->is_topmost);

  ASSERT_EQ(error_of(set_window_above(*conn, w, false)), kSucceeded);
  ASSERT_TRUE(fixture.wait_until([&] { return !has_state(w, "_NET_WM_STATE_ABOVE"); }));
  EXPECT_FALSE(window_has_state(*conn, w, conn->atoms().net_wm_state_above));
}

TEST_F(WindowManager, OpacityIsWrittenScaledAndPutBack) {
  const auto w = managed_window("translucent");
  auto opacity = [&] { return fixture.read_u32_property(w, "_NET_WM_WINDOW_OPACITY"); };
  using Values = std::optional<std::vector<std::uint32_t>>;

  auto before = read_window_opacity(*conn, w);
  ASSERT_TRUE(before.has_value()) << before.error();
  // Two layers: the read itself succeeded, and the inner optional is empty because the window has
  // no opacity property yet.
  EXPECT_EQ(*before, std::nullopt);

  // Confirmed and flushed before success is reported, so the property is there right away.
  const std::pair<std::uint32_t, std::uint32_t> scaled[] = {{1, 42949673}, {50, 2147483648u}, {100, 4294967295u}, {0, 0}};
  // The values are percent * 4294967295 / 100 rounded to nearest: 1 gives 42949672.95, so
  // 42949673, and 50 gives 2147483647.5, so 2147483648. Zero comes last because the checks after
  // the loop expect the property to hold 0.
  for (const auto& [percent, value] : scaled) {
    ASSERT_EQ(error_of(apply_window_opacity(*conn, w, percent)), kSucceeded) << percent;
    EXPECT_EQ(opacity(), Values(std::vector{value})) << percent;
  }
  auto read = read_window_opacity(*conn, w);
  ASSERT_TRUE(read.has_value()) << read.error();
  // A stored 0 is a value, distinct from the missing property seen at the start.
  EXPECT_EQ(*read, std::optional<std::uint32_t>(0));

  for (std::uint32_t too_much : {101u, 255u}) {
    EXPECT_EQ(error_of(apply_window_opacity(*conn, w, too_much)), "透明度必须是 0 到 100 之间的整数。");
    // The refused call must leave the earlier 0 in place.
    EXPECT_EQ(opacity(), Values(std::vector<std::uint32_t>{0}));
  }

  // Reset takes the raw 32-bit value, not a percentage, and writes it unscaled; nullopt deletes
  // the property instead.
  ASSERT_EQ(error_of(reset_window_opacity(*conn, w, 0x12345678u)), kSucceeded);
  EXPECT_EQ(opacity(), Values(std::vector<std::uint32_t>{0x12345678u}));
  ASSERT_EQ(error_of(reset_window_opacity(*conn, w, std::nullopt)), kSucceeded);
  EXPECT_EQ(opacity(), std::nullopt);
  // Deleting a property that is not there is no error.
  EXPECT_EQ(error_of(reset_window_opacity(*conn, w, std::nullopt)), kSucceeded);
}

TEST_F(WindowManager, OpacityInternsItsOwnAtom) {
  const auto w = managed_window("own atom");
  // A copy, so the altered atom does not reach conn.
  X11Atoms atoms = conn->atoms();
  atoms.net_wm_window_opacity = atoms.net_wm_pid;  // a set that would write the wrong property
  X11Connection odd(xcb_connect(nullptr, nullptr), conn->root(), atoms);
  ASSERT_EQ(error_of(apply_window_opacity(odd, w, 50)), kSucceeded);
  EXPECT_EQ(fixture.read_u32_property(w, "_NET_WM_WINDOW_OPACITY"),
            std::optional(std::vector<std::uint32_t>{2147483648u}));
  // The window was created without a pid, so a write through the swapped atom would show up here.
  EXPECT_EQ(fixture.read_u32_property(w, "_NET_WM_PID"), std::nullopt);
}

TEST_F(WindowManager, ClosedWindow) {
  const auto survivor = managed_window("keeps the client list non-empty");
  const auto w = managed_window("closing");
  fixture.destroy_window(w);
  // The window manager updates the client list some time after the window is destroyed, and a
  // missing list counts as the window being gone.
  ASSERT_TRUE(fixture.wait_until([&] {
    const auto clients = fixture.read_u32_property(fixture.root(), "_NET_CLIENT_LIST");
    return !clients || std::ranges::find(*clients, w) == clients->end();
  }));
  const std::string bad_window = "X11 error X11Error { error_kind: Window, error_code: 3, sequence: ";
  // The sequence number falls between bad_window and this tail and varies from request to request,
  // so the texts are compared only at both ends.
  const std::string tail = ", bad_value: " + std::to_string(w) + ", minor_opcode: 0, major_opcode: ";

  EXPECT_EQ(error_of(inspect_window(*conn, w)), "所选窗口已经关闭，请刷新列表。");
  EXPECT_EQ(error_of(show_hidden_window(*conn, w, kCurrentTime)), "窗口已经关闭，请刷新列表。");
  EXPECT_FALSE(window_exists(*conn, w));
  EXPECT_FALSE(listed(w).has_value());
  EXPECT_TRUE(listed(survivor).has_value());

  // The calls run once each, in order, while the array is built. An opacity of 30 is in range, so
  // that error comes from the server and not from the range check.
  const std::pair<std::string, std::string> failures[] = {
      {error_of(get_window_map_state(*conn, w)), "3, extension_name: None, request_name: Some(\"GetWindowAttributes\") }"},
      {error_of(read_window_opacity(*conn, w)), "20, extension_name: None, request_name: Some(\"GetProperty\") }"},
      {error_of(apply_window_opacity(*conn, w, 30)), "18, extension_name: None, request_name: Some(\"ChangeProperty\") }"},
      {error_of(reset_window_opacity(*conn, w, 5u)), "18, extension_name: None, request_name: Some(\"ChangeProperty\") }"},
      {error_of(reset_window_opacity(*conn, w, std::nullopt)),
       "19, extension_name: None, request_name: Some(\"DeleteProperty\") }"},
  };
  for (const auto& [text, end] : failures) {
    EXPECT_TRUE(text.starts_with(bad_window)) << text;
    EXPECT_TRUE(text.ends_with(tail + end)) << text;
  }
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
