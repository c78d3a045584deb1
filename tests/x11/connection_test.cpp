// Opening connections: atoms on a fresh server, display names that fail, and how failures read.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/x11_connection.hpp"
#include "support/fixture_display.hpp"
#include "support/results.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::error_of;
using pavrin_test::FixtureDisplay;

constexpr const char* kAtomNames[] = {
    "_NET_CLIENT_LIST",    "_NET_CLIENT_LIST_STACKING", "UTF8_STRING",          "_NET_WM_NAME",
    "_NET_WM_PID",         "_NET_WM_STATE",             "_NET_WM_STATE_ABOVE",  "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_OPACITY", "WM_CHANGE_STATE",        "_NET_ACTIVE_WINDOW",
};

std::vector<Atom> atoms_in_table_order(const X11Atoms& a) {
  return {a.net_client_list,   a.net_client_list_stacking, a.utf8_string,           a.net_wm_name,
          a.net_wm_pid,        a.net_wm_state,             a.net_wm_state_above,    a.net_wm_state_hidden,
          a.net_wm_window_opacity, a.wm_change_state,      a.net_active_window};
}

// Asks the server whether it knows a name, without creating it.
xcb_atom_t existing_atom(xcb_connection_t* link, const char* name) {
  auto* reply = xcb_intern_atom_reply(link, xcb_intern_atom(link, 1, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Sets DISPLAY for one test and puts the server's name back afterwards.
class DisplayOverride {
 public:
  explicit DisplayOverride(std::optional<std::string> value) : saved_(std::getenv("DISPLAY")) {
    if (value) {
      setenv("DISPLAY", value->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ~DisplayOverride() { setenv("DISPLAY", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// Runs first, while no client has interned anything: the eleven atoms are new to the server, are
// created (not answered with None) and get increasing numbers in the order they were asked for.
TEST(OpenX11Connection, InternsTheElevenAtomsInOrderCreatingUnknownNames) {
  {
    FixtureDisplay probe;
    for (const char* name : kAtomNames) ASSERT_EQ(existing_atom(probe.link(), name), XCB_ATOM_NONE) << name;
  }
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  const auto atoms = atoms_in_table_order(conn->atoms());
  for (std::size_t i = 1; i < atoms.size(); ++i) EXPECT_LT(atoms[i - 1], atoms[i]) << kAtomNames[i];

  FixtureDisplay probe;
  EXPECT_EQ(conn->root(), probe.root());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    EXPECT_EQ(existing_atom(probe.link(), kAtomNames[i]), atoms[i]) << kAtomNames[i];
  }
}

TEST(OpenX11Connection, ScreenZeroNamedExplicitlyWorks) {
  const std::string display = std::getenv("DISPLAY");
  DisplayOverride screen0(display + ".0");
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  EXPECT_NE(conn->root(), 0u);
}

TEST(OpenX11Connection, ScreenBeyondTheServersScreensFails) {
  const std::string display = std::getenv("DISPLAY");
  for (const char* screen : {".1", ".7"}) {
    DisplayOverride other_screen(display + screen);
    auto conn = open_x11_connection();
    ASSERT_FALSE(conn.has_value()) << screen;
    EXPECT_EQ(conn.error(), "无法读取 X11 屏幕信息。");
  }
}

TEST(OpenX11Connection, NoReachableServerGivesTheConnectionText) {
  const std::optional<std::string> displays[] = {
      std::nullopt,                // DISPLAY unset
      std::string(""),             // empty
      std::string("no display"),   // unparsable
      std::string(":2147483000"),  // no such socket: connection refused
  };
  for (const auto& display : displays) {
    SCOPED_TRACE(display.value_or("<unset>"));
    DisplayOverride override(display);
    auto conn = open_x11_connection();
    ASSERT_FALSE(conn.has_value());
    EXPECT_EQ(conn.error(),
              "Linux 窗口控制需要 X11/XWayland 和支持 EWMH 的窗口管理器；Wayland 原生窗口不可由其他客户端控制。");
    // Enumeration opens its own connection and reports the same.
    auto windows = list_client_windows();
    ASSERT_FALSE(windows.has_value());
    EXPECT_EQ(windows.error(), conn.error());
  }
}

// Protocol errors come back as the structured text naming the request that failed.
TEST(X11ErrorText, ProtocolErrorsOfRealRequests) {
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  constexpr WindowId kNoSuchWindow = 0x7FFFFF;

  auto state = get_window_map_state(*conn, kNoSuchWindow);
  ASSERT_FALSE(state.has_value());
  EXPECT_TRUE(state.error().starts_with("X11 error X11Error { error_kind: Window, error_code: 3, sequence: "))
      << state.error();
  EXPECT_TRUE(state.error().ends_with(", bad_value: 8388607, minor_opcode: 0, major_opcode: 3, extension_name: "
                                      "None, request_name: Some(\"GetWindowAttributes\") }"))
      << state.error();

  auto values = read_property_u32_list(*conn, kNoSuchWindow, conn->atoms().net_wm_pid, kAtomCardinal);
  ASSERT_FALSE(values.has_value());
  EXPECT_TRUE(values.error().ends_with(", bad_value: 8388607, minor_opcode: 0, major_opcode: 20, extension_name: "
                                       "None, request_name: Some(\"GetProperty\") }"))
      << values.error();

  // A property atom the server never handed out.
  auto bad_atom = read_property_u32_list(*conn, conn->root(), 0x00FFFFFF, kAtomCardinal);
  ASSERT_FALSE(bad_atom.has_value());
  EXPECT_TRUE(bad_atom.error().starts_with("X11 error X11Error { error_kind: Atom, error_code: 5, ")) << bad_atom.error();
  EXPECT_TRUE(bad_atom.error().ends_with(", bad_value: 16777215, minor_opcode: 0, major_opcode: 20, "
                                         "extension_name: None, request_name: Some(\"GetProperty\") }"))
      << bad_atom.error();

  // The link survives protocol errors.
  EXPECT_TRUE(window_exists(*conn, conn->root()));
}

// inspect_window reports a failed _NET_WM_PID read with its own error, unlike the title reads.
TEST(X11ErrorText, InspectionFailsWithThePidReadError) {
  FixtureDisplay fixture;
  const xcb_window_t window = fixture.create_window({.net_wm_name = "pid read"});
  auto good = open_x11_connection();
  ASSERT_TRUE(good.has_value()) << good.error();
  X11Atoms atoms = good->atoms();
  atoms.net_wm_pid = 0x00FFFFFE;  // not an atom of this server
  X11Connection conn(xcb_connect(nullptr, nullptr), good->root(), atoms);

  auto info = inspect_window(conn, window);
  ASSERT_FALSE(info.has_value());
  EXPECT_TRUE(info.error().starts_with("X11 error X11Error { error_kind: Atom, error_code: 5, ")) << info.error();
  EXPECT_TRUE(info.error().ends_with(", bad_value: 16777214, minor_opcode: 0, major_opcode: 20, extension_name: "
                                     "None, request_name: Some(\"GetProperty\") }"))
      << info.error();
}

// A link whose socket breaks under it reports the operating system's description, every time.
TEST(X11ErrorText, BrokenLinkGivesTheSystemErrorText) {
  FixtureDisplay fixture;
  const xcb_window_t window = fixture.create_window({.net_wm_name = "broken"});
  auto conn = open_x11_connection();
  ASSERT_TRUE(conn.has_value()) << conn.error();
  ASSERT_EQ(shutdown(xcb_get_file_descriptor(conn->link()), SHUT_RDWR), 0);

  const std::string broken_pipe = std::strerror(EPIPE);
  auto state = get_window_map_state(*conn, window);
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error(), broken_pipe);
  EXPECT_EQ(error_of(iconify_window(*conn, window)), broken_pipe);
  EXPECT_EQ(error_of(apply_window_opacity(*conn, window, 40)), broken_pipe);
  EXPECT_EQ(error_of(send_map_window_quietly(*conn, window)), broken_pipe);
  EXPECT_EQ(error_of(conn->flush()), broken_pipe);
  EXPECT_FALSE(window_exists(*conn, window));
  EXPECT_EQ(error_of(show_hidden_window(*conn, window, kCurrentTime)), "窗口已经关闭，请刷新列表。");
  // Nothing to wait for on a broken link: the time is simply not known.
  EXPECT_EQ(server_time(*conn), kCurrentTime);
  // The range is checked before anything is sent.
  EXPECT_EQ(error_of(apply_window_opacity(*conn, window, 101)), "透明度必须是 0 到 100 之间的整数。");
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
