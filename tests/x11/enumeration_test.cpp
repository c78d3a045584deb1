// Enumeration and inspection without a window manager: the fixture writes the client lists itself,
// so order, duplicates, fallbacks and filters are exact.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/xcb/x11_window_control.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"
#include "support/listed_windows.hpp"
#include "support/results.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::error_of;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using WindowList = std::optional<std::vector<xcb_window_t>>;

// The UTF-8 bytes of U+FFFD, which the expected strings hold wherever a title or path had bytes
// that do not decode.
const std::string kReplacement = "\xEF\xBF\xBD";

// Sets _NET_WM_NAME alone. All other fields keep their defaults, and the tests count on the
// default being a mapped window: those that need an unmapped one set map to false themselves.
WindowDescription titled(std::string title) {
  WindowDescription described;
  described.net_wm_name = std::move(title);
  return described;
}

// Each test gets a new FixtureDisplay, which acts as the other clients: it creates windows and
// writes properties over its own link. The code under test reads them back over separate
// connections, either the one list_client_windows opens or the one from connect().
class Enumeration : public testing::Test {
 protected:
  // Returns the ids in enumeration order, duplicates included. The function returns a value, so it
  // cannot use ASSERT: a failed enumeration is recorded as a test failure and then gives an empty
  // list.
  std::vector<std::string> listed_ids() {
    auto windows = list_client_windows();
    EXPECT_TRUE(windows.has_value()) << windows.error();
    std::vector<std::string> ids;
    if (windows) {
      for (const auto& w : *windows) ids.push_back(w.id);
    }
    return ids;
  }

  // Throws instead of asserting, because ASSERT works only in functions returning void; gtest
  // turns the exception into a failure of the running test. The connection is moved out of the
  // result that wraps it.
  X11Connection connect() {
    auto conn = open_x11_connection();
    if (!conn) throw std::runtime_error(conn.error());
    return std::move(*conn);
  }

  FixtureDisplay fixture;
};

// Brings a server window number into the text form that WindowInfo carries as its id, so both can
// be compared.
std::string id(xcb_window_t window) { return format_window_id(window); }

// Equal titles keep the sort by title from changing the order, so what comes out is the client
// list as written: c, a, c, b, with c twice. The stacking list names only a and must have no
// effect.
TEST_F(Enumeration, ClientListOrderAndDuplicatesAreKept) {
  const auto a = fixture.create_window(titled("same"));
  const auto b = fixture.create_window(titled("same"));
  const auto c = fixture.create_window(titled("same"));
  fixture.set_client_lists(std::vector{c, a, c, b}, std::vector{a});
  EXPECT_EQ(listed_ids(), (std::vector{id(c), id(a), id(c), id(b)}));
}

// In the last case a stands only in the stacking list, so a merge of the two lists would show up
// as an extra id. As above, equal titles leave the order to the list that was used.
TEST_F(Enumeration, StackingListIsUsedOnlyWhenTheClientListIsEmpty) {
  const auto a = fixture.create_window(titled("same"));
  const auto b = fixture.create_window(titled("same"));
  struct Case {
    const char* name;
    WindowList client_list;
    WindowList stacking_list;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"client list absent", std::nullopt, std::vector{b, a}, {id(b), id(a)}},
      {"client list empty", std::vector<xcb_window_t>{}, std::vector{a}, {id(a)}},
      {"both present: never merged", std::vector{b}, std::vector{a, b}, {id(b)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.set_client_lists(c.client_list, c.stacking_list);
    EXPECT_EQ(listed_ids(), c.expected);
  }
}

// An absent list and an empty one count the same here: when neither list names a window, the
// result is an error and not an empty enumeration.
TEST_F(Enumeration, NoListAtAllIsAnError) {
  const WindowList empty = std::vector<xcb_window_t>{};
  for (const auto& [client_list, stacking_list] :
       {std::pair{WindowList{}, WindowList{}}, std::pair{empty, empty}, std::pair{WindowList{}, empty}}) {
    fixture.set_client_lists(client_list, stacking_list);
    auto windows = list_client_windows();
    ASSERT_FALSE(windows.has_value());
    EXPECT_EQ(windows.error(), "X11 窗口管理器没有提供 EWMH 窗口列表。");
  }
}

// Seven ids go into the client list and two come out. The other five each fail for one reason: not
// mapped, marked hidden, owned by this process, already destroyed, or mapped under an unmapped
// parent.
TEST_F(Enumeration, OnlyViewableUnhiddenWindowsOfOtherProcessesAreListed) {
  const auto visible = fixture.create_window(titled("visible"));
  WindowDescription unmapped_description = titled("unmapped");
  unmapped_description.map = false;
  const auto unmapped = fixture.create_window(unmapped_description);
  WindowDescription hidden_description = titled("hidden");
  hidden_description.states = {"_NET_WM_STATE_HIDDEN"};
  const auto hidden = fixture.create_window(hidden_description);
  WindowDescription above_description = titled("above");
  // ABOVE is given beside another state, so is_topmost has to come from a search through the
  // states and not from there being just one.
  above_description.states = {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"};
  const auto above = fixture.create_window(above_description);
  WindowDescription own_description = titled("own");
  // list_client_windows runs inside the test program, so the test's own pid is the one it must
  // leave out.
  own_description.pid = static_cast<std::uint32_t>(getpid());
  const auto own = fixture.create_window(own_description);
  const auto destroyed = fixture.create_window(titled("destroyed"));
  // The id still goes into the client list below. A window that closed after the list was written
  // has to be skipped without failing the whole enumeration.
  fixture.destroy_window(destroyed);
  // Viewable only if its parent is: a mapped child of an unmapped window is Unviewable.
  const auto parent = fixture.create_window([] {
    WindowDescription s = titled("parent");
    s.map = false;
    return s;
  }());
  // Created with plain xcb calls so that the parent can be chosen. The child itself is mapped;
  // only its parent keeps it from being viewable.
  const xcb_window_t child = xcb_generate_id(fixture.link());
  xcb_create_window(fixture.link(), XCB_COPY_FROM_PARENT, child, parent, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  fixture.map_window(child);

  fixture.set_client_lists(std::vector{visible, unmapped, hidden, above, own, destroyed, child}, std::nullopt);
  // Keyed by id, since the position in the result depends on the title sort. The contains checks
  // must stop the test before at() is asked for a missing id.
  const auto listed = pavrin_test::listed_windows_by_id();
  ASSERT_EQ(listed.size(), 2u);
  ASSERT_TRUE(listed.contains(id(visible)));
  ASSERT_TRUE(listed.contains(id(above)));
  EXPECT_FALSE(listed.at(id(visible)).is_topmost);
  EXPECT_TRUE(listed.at(id(above)).is_topmost);

  // Asks for the map states directly, to show that the two windows were dropped for different
  // reasons. Existence is separate from mapping: the unmapped window exists, the destroyed one
  // does not.
  auto conn = connect();
  EXPECT_EQ(get_window_map_state(conn, unmapped), MapState::Unmapped);
  EXPECT_EQ(get_window_map_state(conn, child), MapState::Unviewable);
  EXPECT_EQ(get_window_map_state(conn, visible), MapState::Viewable);
  EXPECT_TRUE(window_exists(conn, unmapped));
  EXPECT_FALSE(window_exists(conn, destroyed));
}

// The fallback to WM_NAME is decided before blankness is looked at. Three spaces in _NET_WM_NAME
// are not empty, so they are chosen and then shown as the placeholder, and "legacy" is not used.
// An empty value, or one of NULs only, does lead to WM_NAME.
TEST_F(Enumeration, TitleRules) {
  struct Case {
    const char* name;
    WindowDescription described;
    std::string expected;
  };
  // A nullopt leaves that property off the window, which is a different case from an empty string.
  auto described = [](std::optional<std::string> net_wm_name, std::optional<std::string> wm_name) {
    WindowDescription s;
    s.net_wm_name = std::move(net_wm_name);
    s.wm_name = std::move(wm_name);
    return s;
  };
  // Strings with NULs need an explicit length, or they would end at the first NUL: "Padded" plus
  // three NULs is 9. In E2 82 41 the first two bytes start a three-byte sequence that never ends,
  // so together they become one replacement character and 41 stays "A". The byte FF is U+00FF in a
  // STRING property but invalid in UTF-8, so the same byte gives two results depending on the
  // type.
  const Case cases[] = {
      {"plain", described("Editor", "ignored"), "Editor"},
      {"blank _NET_WM_NAME does not fall back", described("   ", "legacy"), "（无标题窗口）"},
      {"no _NET_WM_NAME falls back to WM_NAME", described(std::nullopt, "Legacy"), "Legacy"},
      {"empty _NET_WM_NAME falls back too", described("", "Fallback"), "Fallback"},
      {"NULs only count as empty", described(std::string("\0\0", 2), "After NULs"), "After NULs"},
      {"nothing at all", described(std::nullopt, std::nullopt), "（无标题窗口）"},
      {"blank WM_NAME", described(std::nullopt, "\t "), "（无标题窗口）"},
      {"leading space kept", described(" Terminal", std::nullopt), " Terminal"},
      {"trailing NULs removed", described(std::string("Padded\0\0\0", 9), std::nullopt), "Padded"},
      {"invalid UTF-8 replaced", described("\xE2\x82\x41", std::nullopt), kReplacement + "A"},
      {"WM_NAME of type STRING is ISO 8859-1", described(std::nullopt, "caf\xE9\xFF"), "caf\u00E9\u00FF"},
      {"WM_NAME of another type read as UTF-8",
       [] {
         WindowDescription s;
         s.wm_name = "caf\xC3\xA9\xFF";
         s.wm_name_type = "TEXT";
         return s;
       }(),
       "caf\xC3\xA9" + kReplacement},
      {"cut at 16384 bytes", described(std::string(20000, 'x'), std::nullopt), std::string(16384, 'x')},
  };
  std::vector<xcb_window_t> windows;
  // windows[i] belongs to cases[i]; both loops below depend on this order.
  for (const auto& c : cases) windows.push_back(fixture.create_window(c.described));
  // A _NET_WM_NAME of type STRING is not returned for UTF8_STRING, so WM_NAME is used.
  const auto wrong_type = fixture.create_window([] {
    WindowDescription s;
    s.wm_name = "from WM_NAME";
    return s;
  }());
  fixture.set_bytes_property(wrong_type, "_NET_WM_NAME", XCB_ATOM_STRING, "typed STRING");

  auto conn = connect();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto info = inspect_window(conn, windows[i]);
    ASSERT_TRUE(info.has_value()) << info.error();
    EXPECT_EQ(info->title, cases[i].expected);
  }
  auto info = inspect_window(conn, wrong_type);
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(info->title, "from WM_NAME");

  // The same titles through the whole enumeration.
  windows.push_back(wrong_type);
  // wrong_type was appended last, so the indexes of the table cases still match. The enumeration
  // sorts by title, which is why each result is looked up by id.
  fixture.set_client_lists(windows, std::nullopt);
  const auto listed = pavrin_test::listed_windows_by_id();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(listed.at(id(windows[i])).title, cases[i].expected);
}

// The sort keys are "beta", "alpha" and "alpha". The two equal keys keep their client list order,
// so upper stays ahead of lower.
TEST_F(Enumeration, SortedByLowerCasedTitleStably) {
  const auto beta = fixture.create_window(titled("beta"));
  const auto upper = fixture.create_window(titled("Alpha"));
  const auto lower = fixture.create_window(titled("alpha"));
  fixture.set_client_lists(std::vector{beta, upper, lower}, std::nullopt);
  auto windows = list_client_windows();
  ASSERT_TRUE(windows.has_value()) << windows.error();
  std::vector<std::string> titles;
  for (const auto& w : *windows) titles.push_back(w.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "alpha", "beta"}));
  EXPECT_EQ(listed_ids(), (std::vector{id(upper), id(lower), id(beta)}));
}

// A throw-away copy of sleep whose file name is not valid UTF-8.
class OddlyNamedSleep {
 public:
  // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
  // The process is started last, when the copy exists and may be executed.
  OddlyNamedSleep() {
    char pattern[] = "/tmp/pavrin-exe-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" of "ep" would become part of it.
    path_ = dir_ / "sl\xFF" "ep";
    std::filesystem::copy_file("/usr/bin/sleep", path_);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    process_ = ChildProcess({path_.string(), "1000"});
  }
  // The program is stopped before its directory is removed; process_ itself is destroyed only
  // after this body has run.
  ~OddlyNamedSleep() {
    process_.terminate();
    std::filesystem::remove_all(dir_);
  }
  pid_t pid() const { return process_.pid(); }
  // The path as the code under test should report it, with the one invalid byte replaced by U+FFFD
  // and the rest unchanged.
  std::string shown_path() const { return (dir_ / "sl").string() + kReplacement + "ep"; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
  ChildProcess process_;
};

TEST_F(Enumeration, ProcessIdAndProgramPath) {
  ChildProcess sleeper({"/usr/bin/sleep", "1000"});
  OddlyNamedSleep odd;
  ChildProcess gone({"/usr/bin/true"});
  // Read before terminate(), so the value does not depend on what the object holds afterwards.
  const auto gone_pid = static_cast<std::uint32_t>(gone.pid());
  gone.terminate();

  struct Case {
    const char* name;
    std::optional<std::uint32_t> pid;
    std::uint32_t expected_pid;
    std::string expected_path;
  };
  // A missing pid and a pid of 0 give the same record. A process that has ended keeps its pid in
  // the record and loses only the path. The expected path is canonical because /usr/bin/sleep may
  // be a symbolic link, while the reported path is the resolved one.
  const Case cases[] = {
      {"no _NET_WM_PID", std::nullopt, 0, ""},
      {"pid 0", 0u, 0, ""},
      {"running program", static_cast<std::uint32_t>(sleeper.pid()), static_cast<std::uint32_t>(sleeper.pid()),
       std::filesystem::canonical("/usr/bin/sleep").string()},
      {"program path not UTF-8", static_cast<std::uint32_t>(odd.pid()), static_cast<std::uint32_t>(odd.pid()),
       odd.shown_path()},
      {"process gone", gone_pid, gone_pid, ""},
  };
  std::vector<xcb_window_t> windows;
  for (const auto& c : cases) {
    WindowDescription described = titled(c.name);
    described.pid = c.pid;
    windows.push_back(fixture.create_window(described));
  }
  fixture.set_client_lists(windows, std::nullopt);
  const auto listed = pavrin_test::listed_windows_by_id();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(listed.contains(id(windows[i])));
    EXPECT_EQ(listed.at(id(windows[i])).process_id, cases[i].expected_pid);
    EXPECT_EQ(listed.at(id(windows[i])).program_path, cases[i].expected_path);
  }
}

// Enumeration silently skips a destroyed window, but inspecting one by id is an error with its own
// text.
TEST_F(Enumeration, InspectingAClosedWindowFails) {
  const auto window = fixture.create_window(titled("soon gone"));
  fixture.destroy_window(window);
  auto conn = connect();
  auto info = inspect_window(conn, window);
  ASSERT_FALSE(info.has_value());
  EXPECT_EQ(info.error(), "所选窗口已经关闭，请刷新列表。");
}

// Compares the whole WindowInfo at once: id, title, process id, program path and the topmost flag,
// in that order.
TEST_F(Enumeration, InspectingGivesTheWholeRecord) {
  ChildProcess sleeper({"/usr/bin/sleep", "1000"});
  WindowDescription described = titled("终端 — zsh");
  described.pid = static_cast<std::uint32_t>(sleeper.pid());
  described.states = {"_NET_WM_STATE_ABOVE"};
  described.map = false;  // inspection does not look at the map state
  const auto window = fixture.create_window(described);
  auto conn = connect();
  auto info = inspect_window(conn, window);
  ASSERT_TRUE(info.has_value()) << info.error();
  EXPECT_EQ(*info, (WindowInfo{id(window), "终端 — zsh", static_cast<std::uint32_t>(sleeper.pid()),
                               std::filesystem::canonical("/usr/bin/sleep").string(), true}));
}

TEST_F(Enumeration, PropertyListsAndStates) {
  const auto window = fixture.create_window(titled("properties"));
  auto conn = connect();
  // Atoms belong to the server and not to a connection, so the number obtained over the fixture's
  // link is also valid on conn.
  const Atom numbers = fixture.atom("PAVRIN_TEST_NUMBERS");

  // 20000 values exceed what one read returns, so the result stops after 16384 of them. This limit
  // counts 32-bit values, whereas the title limit counts bytes. Multiples of 3 make each value
  // distinct, so a shifted read would not pass.
  std::vector<std::uint32_t> many(20000);
  for (std::uint32_t i = 0; i < many.size(); ++i) many[i] = i * 3;
  fixture.set_u32_property(window, "PAVRIN_TEST_NUMBERS", XCB_ATOM_CARDINAL, many);
  auto read = read_property_u32_list(conn, window, numbers, kAtomCardinal);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, std::vector<std::uint32_t>(many.begin(), many.begin() + 16384));

  // A type mismatch returns no data; another format is not a list of 32-bit values.
  read = read_property_u32_list(conn, window, numbers, kAtomWindow);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(read->empty());
  // The type is still CARDINAL and only the format changes. The eight bytes would make two 32-bit
  // values if the format were ignored, so an empty result proves that it is checked.
  fixture.set_bytes_property(window, "PAVRIN_TEST_NUMBERS", XCB_ATOM_CARDINAL, "12345678");
  read = read_property_u32_list(conn, window, numbers, kAtomCardinal);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(read->empty());
  // Any type is fine when it matches the request, and the reply's type is not checked.
  fixture.set_u32_property(window, "PAVRIN_TEST_NUMBERS", XCB_ATOM_INTEGER, {7, 8});
  read = read_property_u32_list(conn, window, numbers, kAnyPropertyType);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, (std::vector<std::uint32_t>{7, 8}));

  const Atom above = conn.atoms().net_wm_state_above;
  const Atom hidden = conn.atoms().net_wm_state_hidden;
  EXPECT_FALSE(window_has_state(conn, window, above));  // no _NET_WM_STATE at all
  fixture.set_u32_property(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {hidden});
  EXPECT_FALSE(window_has_state(conn, window, above));
  EXPECT_TRUE(window_has_state(conn, window, hidden));
  // ABOVE is now the second entry, so the state has to be searched for beyond the first atom.
  fixture.set_u32_property(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {hidden, above});
  EXPECT_TRUE(window_has_state(conn, window, above));
  // A failed read counts as no state.
  EXPECT_FALSE(window_has_state(conn, 0x7FFFFF, above));
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
