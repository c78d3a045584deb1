// The exit pass after real commands: every changed window is put back, opacity first, then
// always-on-top, then hidden windows, and nothing is sent when nothing changed.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_pass.hpp"
#include "commands/commands.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::app {
namespace {

using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using shell::Args;
using shell::Json;

constexpr std::uint32_t kMarker = 0x7E57;

// Commands called through these helpers record original values in `state`, and run_exit_pass works
// from that same object. GoogleTest builds a new fixture for each test, so no saved entry carries
// over from one test to the next.
class ExitPass : public testing::Test {
 protected:
  // Watching has to begin before a test sends anything, because messages_until_marker relies on
  // the fixture having collected the messages.
  void SetUp() override { fixture.watch_client_messages(); }

  xcb_window_t window(const std::string& title, std::vector<std::string> states = {},
                      std::optional<std::uint32_t> opacity = std::nullopt) {
    WindowDescription description;
    description.net_wm_name = title;
    description.states = std::move(states);
    description.opacity = opacity;
    return fixture.create_window(description);
  }

  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
  // calling test carries on with its next line.
  void ok(const shell::CommandResult& result) { ASSERT_TRUE(result.has_value()) << result.error(); }
  Args id_args(xcb_window_t w, Json extra = Json::object()) {
    extra["id"] = platform::format_window_id(w);
    return Args(std::move(extra));
  }

  // An empty optional means the window has no opacity value at all, which the tests keep apart
  // from any number.
  std::optional<std::uint32_t> opacity(xcb_window_t w) { return fixture.opacity(w); }
  bool above(xcb_window_t w) { return fixture.above(w); }
  bool viewable(xcb_window_t w) { return fixture.map_state(w) == XCB_MAP_STATE_VIEWABLE; }

  // Every client message sent to the root up to a marker of our own, so nothing can be missed.
  std::vector<xcb_client_message_event_t> messages_until_marker() {
    // The marker takes the same route as a window-manager request, a client message to the root,
    // so it arrives behind those the server has already handled. Calling this also empties the
    // queue, which is why tests call it once before the part they want to measure.
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = fixture.root();
    marker.type = fixture.atom("PAVRIN_TEST_MARKER");
    marker.data.data32[0] = kMarker;
    xcb_send_event(fixture.link(), 0, fixture.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&marker));
    fixture.sync();
    std::vector<xcb_client_message_event_t> all;
    while (true) {
      auto batch = fixture.take_client_messages(1);
      if (batch.empty()) {
        ADD_FAILURE() << "the marker never arrived";
        return all;
      }
      for (const auto& m : batch) {
        // The marker is recognised by its type, not by kMarker, and is left out of the result.
        if (m.type == marker.type) return all;
        all.push_back(m);
      }
    }
  }

  FixtureDisplay fixture;
  state::WindowState state;
};

TEST_F(ExitPass, NothingChangedSendsNothing) {
  const auto w = window("untouched", {}, 0x40000000u);
  // Discards whatever setup produced, so the second call sees only what the pass sent.
  messages_until_marker();
  run_exit_pass(state);
  EXPECT_TRUE(messages_until_marker().empty());
  EXPECT_EQ(opacity(w), 0x40000000u);
  EXPECT_TRUE(viewable(w));
}

TEST_F(ExitPass, EveryChangeIsPutBackInOrder) {
  const auto twice = window("opacity twice");
  const auto translucent = window("translucent", {}, 0x80000000u);
  const auto raised = window("raised");
  const auto was_above = window("was above", {"_NET_WM_STATE_ABOVE"});
  const auto hidden = window("hidden");
  const auto closed = window("closed while hidden");
  const auto everything = window("everything");
  // The window must really be above before the command below lowers it, or there would be no
  // raised state to put back.
  ASSERT_TRUE(fixture.wait_until([&] { return above(was_above); }));

  using namespace commands;
  ok(set_window_opacity(id_args(twice, {{"opacity", 30}}), state));
  // The second change must not replace the saved original: the pass has to return to no opacity,
  // not to 30.
  ok(set_window_opacity(id_args(twice, {{"opacity", 60}}), state));
  ok(set_window_opacity(id_args(translucent, {{"opacity", 10}}), state));
  ok(set_window_topmost(id_args(raised, {{"topmost", true}}), state));
  ok(set_window_topmost(id_args(was_above, {{"topmost", false}}), state));
  ok(hide_window(id_args(closed), state));
  ok(hide_window(id_args(hidden), state));
  ok(set_window_opacity(id_args(everything, {{"opacity", 50}}), state));
  ok(set_window_topmost(id_args(everything, {{"topmost", true}}), state));
  ok(hide_window(id_args(everything), state));
  // The window manager acts on requests in its own time, so the pass starts only once every change
  // has taken effect.
  ASSERT_TRUE(fixture.wait_until([&] {
    return above(raised) && !above(was_above) && !viewable(hidden) && !viewable(closed) && !viewable(everything);
  }));
  // Destroyed after hiding, so its entry is still in the state when the pass runs.
  fixture.destroy_window(closed);
  messages_until_marker();

  run_exit_pass(state);

  // Window-manager requests: all always-on-top changes before any activation of a hidden window.
  const auto sent = messages_until_marker();
  const auto net_wm_state = fixture.atom("_NET_WM_STATE");
  const auto active = fixture.atom("_NET_ACTIVE_WINDOW");
  std::vector<xcb_atom_t> kinds;
  for (const auto& m : sent) kinds.push_back(m.type);
  // One each for raised, was_above and everything.
  EXPECT_EQ(std::ranges::count(kinds, net_wm_state), 3);
  // The window closed while hidden still gets its activation request; it just fails.
  EXPECT_EQ(std::ranges::count(kinds, active), 3);
  // base() points one past the last always-on-top request. With three of those followed by three
  // activations, both iterators are at index 3 and the check holds; an activation at index 2 with
  // a state request at index 3 would give 4 against 2 and fail.
  const auto last_state = std::find(kinds.rbegin(), kinds.rend(), net_wm_state).base();
  const auto first_active = std::ranges::find(kinds, active);
  EXPECT_TRUE(last_state <= first_active) << "always-on-top requests must come before activations";

  EXPECT_EQ(opacity(twice), std::nullopt);
  EXPECT_EQ(opacity(translucent), 0x80000000u);
  EXPECT_EQ(opacity(everything), std::nullopt);
  EXPECT_TRUE(fixture.wait_until([&] {
    return !above(raised) && above(was_above) && !above(everything) && viewable(hidden) && viewable(everything);
  }));

  // Entries must go even for the closed window, whose activation could not succeed.
  for (auto* empty : {&state}) {
    EXPECT_TRUE((*empty->saved_opacity.lock())->empty());
    EXPECT_TRUE((*empty->saved_topmost.lock())->empty());
    EXPECT_TRUE((*empty->hidden_windows.lock())->empty());
  }
}

TEST_F(ExitPass, WithoutAnXServerNothingIsTouched) {
  const auto w = window("changed");
  ok(commands::set_window_opacity(id_args(w, {{"opacity", 30}}), state));
  // Copied into a string because unsetenv may invalidate the pointer getenv returned.
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  run_exit_pass(state);
  // Put back before the checks, since the environment is shared by every later test in the
  // process.
  setenv("DISPLAY", display.c_str(), 1);
  // The fixture's connection was opened earlier, so it can still read the window: the changed
  // opacity stays, and so does its saved entry.
  EXPECT_EQ(opacity(w), platform::opacity_value(30));
  EXPECT_EQ((*state.saved_opacity.lock())->size(), 1u);
}

}  // namespace
}  // namespace pavrin_lib::app
