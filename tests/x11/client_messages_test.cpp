// What the window operations put on the wire, watched by a bystander on the root (no window manager),
// and how mapping behaves on windows that are gone.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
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

struct Message {
  bool sent_with_send_event;
  std::uint8_t format;
  xcb_window_t window;
  xcb_atom_t type;
  std::array<std::uint32_t, 5> data;
  bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* os) {
  *os << "{send_event " << m.sent_with_send_event << ", format " << int(m.format) << ", window " << m.window
      << ", type " << m.type << ", data " << m.data[0] << ' ' << m.data[1] << ' ' << m.data[2] << ' ' << m.data[3]
      << ' ' << m.data[4] << '}';
}

class ClientMessages : public testing::Test {
 protected:
  void SetUp() override {
    fixture.watch_client_messages();
    auto opened = open_x11_connection();
    ASSERT_TRUE(opened.has_value()) << opened.error();
    conn.emplace(std::move(*opened));
  }

  std::vector<Message> messages(std::size_t count) {
    std::vector<Message> out;
    for (const auto& e : fixture.take_client_messages(count)) {
      out.push_back({(e.response_type & 0x80) != 0, e.format, e.window, e.type,
                     {e.data.data32[0], e.data.data32[1], e.data.data32[2], e.data.data32[3], e.data.data32[4]}});
    }
    return out;
  }

  xcb_window_t window(bool map = true) {
    WindowDescription described;
    described.net_wm_name = "target";
    described.map = map;
    return fixture.create_window(described);
  }

  FixtureDisplay fixture;
  std::optional<X11Connection> conn;
};

TEST_F(ClientMessages, TheThreeWindowManagerRequests) {
  const auto w = window();
  const X11Atoms& a = conn->atoms();
  ASSERT_TRUE(iconify_window(*conn, w).has_value());
  ASSERT_TRUE(activate_window(*conn, w, 0x12345678).has_value());
  ASSERT_TRUE(set_window_above(*conn, w, true).has_value());
  ASSERT_TRUE(set_window_above(*conn, w, false).has_value());
  ASSERT_TRUE(send_client_message(*conn, w, a.net_wm_pid, 0xFFFFFFFF, 1, 2, 3, 4).has_value());
  EXPECT_EQ(messages(5), (std::vector<Message>{
                             {true, 32, w, a.wm_change_state, {3, 0, 0, 0, 0}},
                             {true, 32, w, a.net_active_window, {2, 0x12345678, 0, 0, 0}},
                             {true, 32, w, a.net_wm_state, {1, a.net_wm_state_above, 0, 1, 0}},
                             {true, 32, w, a.net_wm_state, {0, a.net_wm_state_above, 0, 1, 0}},
                             {true, 32, w, a.net_wm_pid, {0xFFFFFFFF, 1, 2, 3, 4}},
                         }));
}

// The message goes to the root, which exists; only the caller's map-state check notices a closed window.
TEST_F(ClientMessages, RequestsAboutAClosedWindowStillSucceed) {
  const auto w = window();
  fixture.destroy_window(w);
  EXPECT_EQ(error_of(iconify_window(*conn, w)), kSucceeded);
  EXPECT_EQ(error_of(set_window_above(*conn, w, false)), kSucceeded);
  EXPECT_EQ(messages(2).size(), 2u);
}

TEST_F(ClientMessages, ShowHiddenWindowMapsThenActivates) {
  const auto w = window(/*map=*/false);
  ASSERT_EQ(error_of(show_hidden_window(*conn, w, 77)), kSucceeded);
  // Confirmed before the activation was sent, so the server has mapped it already.
  EXPECT_EQ(fixture.map_state(w), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(messages(1), (std::vector<Message>{{true, 32, w, conn->atoms().net_active_window, {2, 77, 0, 0, 0}}}));
}

// The time a restore sends is the server's own, read afresh: later than any input the user made
// before, and never CurrentTime, which focus-stealing prevention counts against the request.
TEST_F(ClientMessages, TheServerTimeIsReadAfreshAndLeavesNothingBehind) {
  const auto w = window();
  const Timestamp first = server_time(*conn);
  EXPECT_NE(first, kCurrentTime);
  // A property change made by another client after it carries a time no earlier.
  fixture.set_u32_property(w, "PAVRIN_TEST_CLOCK", XCB_ATOM_CARDINAL, {1});
  const Timestamp second = server_time(*conn);
  EXPECT_GE(second, first);
  EXPECT_TRUE(window_exists(*conn, conn->root()));
  xcb_generic_event_t* queued = xcb_poll_for_event(conn->link());
  EXPECT_EQ(queued, nullptr) << "response type " << int(queued ? queued->response_type : 0);
  std::free(queued);
}

TEST_F(ClientMessages, ShowHiddenWindowOnAClosedWindowFailsWithoutActivating) {
  const auto gone = window();
  const auto marker = window();
  fixture.destroy_window(gone);
  EXPECT_EQ(error_of(show_hidden_window(*conn, gone, kCurrentTime)), "窗口已经关闭，请刷新列表。");
  // Anything sent for the closed window would arrive before this marker.
  ASSERT_TRUE(activate_window(*conn, marker, kCurrentTime).has_value());
  const auto seen = messages(1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().window, marker);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ClientMessages, QuietShowOnAClosedWindowDropsTheMapError) {
  const auto gone = window();
  fixture.destroy_window(gone);
  EXPECT_EQ(error_of(show_window_quietly(*conn, gone, 5)), kSucceeded);
  EXPECT_EQ(messages(1), (std::vector<Message>{{true, 32, gone, conn->atoms().net_active_window, {2, 5, 0, 0, 0}}}));
  // The BadWindow was discarded, not queued where a reader of events would find it.
  EXPECT_TRUE(window_exists(*conn, conn->root()));
  xcb_generic_event_t* queued = xcb_poll_for_event(conn->link());
  EXPECT_EQ(queued, nullptr) << "response type " << int(queued ? queued->response_type : 0);
  std::free(queued);
}

TEST_F(ClientMessages, QuietMapMapsWithoutWaitingAndActivationPushesItOut) {
  const auto w = window(/*map=*/false);
  ASSERT_EQ(error_of(send_map_window_quietly(*conn, w)), kSucceeded);
  ASSERT_EQ(error_of(activate_window(*conn, w, kCurrentTime)), kSucceeded);
  EXPECT_EQ(fixture.map_state(w), XCB_MAP_STATE_VIEWABLE);

  const auto other = window(/*map=*/false);
  ASSERT_EQ(error_of(show_window_quietly(*conn, other, kCurrentTime)), kSucceeded);
  EXPECT_EQ(fixture.map_state(other), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(messages(2).size(), 2u);
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
