// Titles that real xterm windows write as STRING or COMPOUND_TEXT WM_NAME, beside fixture windows
// holding the same bytes. No window manager: the test writes the client list itself.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xcb/x11_window_control.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using namespace std::chrono_literals;

struct LegacyTitle {
  std::string typed;       // what the user gave xterm -T
  std::string type;        // the WM_NAME type xterm chooses for it in a UTF-8 locale
  std::string bytes;       // the WM_NAME bytes xterm writes
};

const LegacyTitle kTitles[] = {
    {"Café résumé", "STRING", "Caf\xE9 r\xE9sum\xE9"},
    {"日志 viewer", "COMPOUND_TEXT", "\x1b$(BF|;V\x1b(B viewer"},
    {"Logs — tail", "COMPOUND_TEXT", "Logs \x1b%G\xE2\x80\x94\x1b%@ tail"},
};

class LegacyTitles : public testing::Test {
 protected:
  // The top-level window of a started xterm: a child of the root carrying its _NET_WM_PID and a WM_NAME.
  std::optional<xcb_window_t> xterm_window(pid_t pid) {
    XcbTree tree(xcb_query_tree_reply(fixture.link(), xcb_query_tree(fixture.link(), fixture.root()), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      auto pids = fixture.read_u32_property(children[i], "_NET_WM_PID");
      if (!pids || pids->empty() || pids->front() != static_cast<std::uint32_t>(pid)) continue;
      if (fixture.map_state(children[i]) != XCB_MAP_STATE_VIEWABLE) continue;
      if (!wm_name(children[i])) continue;
      return children[i];
    }
    return std::nullopt;
  }

  // WM_NAME's type name and bytes.
  std::optional<std::pair<std::string, std::string>> wm_name(xcb_window_t window) {
    auto* reply = xcb_get_property_reply(
        fixture.link(), xcb_get_property(fixture.link(), 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 4096), nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<std::pair<std::string, std::string>> out;
    if (reply->type != XCB_NONE) {
      auto* name = xcb_get_atom_name_reply(fixture.link(), xcb_get_atom_name(fixture.link(), reply->type), nullptr);
      out.emplace(std::string(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)),
                  std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply)));
      std::free(name);
    }
    std::free(reply);
    return out;
  }

  struct FreeTree {
    void operator()(xcb_query_tree_reply_t* p) const { std::free(p); }
  };
  using XcbTree = std::unique_ptr<xcb_query_tree_reply_t, FreeTree>;

  FixtureDisplay fixture;
};

TEST_F(LegacyTitles, XtermTitlesReadAsTyped) {
  // Root structure events wake the waits below when xterm maps its window.
  fixture.watch_client_messages();
  std::vector<ChildProcess> xterms;
  std::vector<xcb_window_t> listed;
  std::map<xcb_window_t, std::string> expected;
  for (const auto& title : kTitles) {
    SCOPED_TRACE(title.typed);
    xterms.emplace_back(std::vector<std::string>{"env", "LC_ALL=C.UTF-8", "xterm", "-T", title.typed, "-e", "cat"});
    std::optional<xcb_window_t> xterm;
    ASSERT_TRUE(fixture.wait_until([&] { return (xterm = xterm_window(xterms.back().pid())).has_value(); }, 30s));
    // What xterm really wrote, so the fixture beside it holds the very same bytes.
    EXPECT_EQ(wm_name(*xterm), std::pair(title.type, title.bytes));

    WindowDescription fixture_description;
    fixture_description.wm_name = title.bytes;
    fixture_description.wm_name_type = title.type;
    const auto twin = fixture.create_window(fixture_description);
    for (auto window : {*xterm, twin}) {
      listed.push_back(window);
      expected[window] = title.typed;
    }
  }
  fixture.set_client_lists(listed, std::nullopt);

  auto windows = list_client_windows();
  ASSERT_TRUE(windows.has_value()) << windows.error();
  std::map<xcb_window_t, std::string> titles;
  for (const auto& window : *windows) titles[*parse_window_id(window.id)] = window.title;
  EXPECT_EQ(titles, expected);
}

TEST_F(LegacyTitles, NetWmNameStillWinsAndOtherTypesReadAsUtf8) {
  WindowDescription both;
  both.net_wm_name = "from _NET_WM_NAME";
  both.wm_name = "Caf\xE9";
  WindowDescription utf8;
  utf8.wm_name = "Caf\xC3\xA9";
  utf8.wm_name_type = "UTF8_STRING";
  const auto a = fixture.create_window(both);
  const auto b = fixture.create_window(utf8);
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  EXPECT_EQ(inspect_window(*conn, a)->title, "from _NET_WM_NAME");
  EXPECT_EQ(inspect_window(*conn, b)->title, "Café");
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
