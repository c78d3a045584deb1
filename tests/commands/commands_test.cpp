// The page's window commands against a real X server with openbox and real client windows.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "state/change_journal.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using shell::Json;

// The tests compare these answers whole, so rewording one in the commands means rewording it here.
// This one answers an id text that does not parse, and it comes before a connection to the server
// is tried.
const std::string kInvalidId = "窗口标识无效，请刷新窗口列表。";
const std::string kNoX11 =
    "Linux 窗口控制需要 X11/XWayland 和支持 EWMH 的窗口管理器；Wayland 原生窗口不可由其他客户端控制。";
// The window still exists but is not on the screen: never mapped, or already hidden. A window that
// has been destroyed gets kSelectedClosed instead.
const std::string kNotViewable = "这个窗口已经关闭或隐藏。";
const std::string kSelectedClosed = "所选窗口已经关闭，请刷新列表。";
// The answer when an entry in the hidden list names a window that has since gone. Hiding, opacity
// and always-on-top requests on a missing window answer kSelectedClosed.
const std::string kClosed = "窗口已经关闭，请刷新列表。";
const std::string kNotHidden = "这个窗口不在隐藏列表中。";
const std::string kNotChanged = "这个窗口还没有通过本工具修改过。";

// Folds both outcomes into one string, so a single comparison checks success, the returned JSON
// and the error text. A command without a value gives "<succeeded: null>", one that counts gives
// for example "<succeeded: 2>", and a mismatch prints the real error.
std::string error_of(const CommandResult& result) { return result ? std::string("<succeeded: ") + result->dump() + ">" : result.error(); }

Args args(Json object) { return Args(std::move(object)); }

// Gives the same id text that the commands put in a record's "id", which lets the helpers below
// find a window by comparing strings.
std::string hex(xcb_window_t window) { return platform::format_window_id(window); }

// Runs a program whose /proc/PID/exe the windows can name as their owner.
struct Owner {
  // The argument suits sleep, which the tests here pass as the program: it keeps running for 1000
  // seconds, so /proc/PID/exe can still be read while a test works with its windows.
  explicit Owner(const char* program) : process({program, "1000"}) {}
  std::uint32_t pid() const { return static_cast<std::uint32_t>(process.pid()); }
  ChildProcess process;
};

// GoogleTest builds a new fixture object for each test, so the registries in the state start empty
// and an entry from one test cannot answer for another. Commands that remember something take the
// state by reference; list_windows works without it.
class Commands : public testing::Test {
 protected:
  // The pid decides how the commands see the window. Without one, its record has process id 0 and
  // an empty program path; with the test's own pid, it counts as the program's own window and is
  // refused.
  xcb_window_t window(const std::string& title, std::optional<std::uint32_t> pid = std::nullopt) {
    WindowDescription description;
    description.net_wm_name = title;
    description.pid = pid;
    return fixture.create_window(description);
  }

  // The error text is read only if the expectation fails, because GoogleTest evaluates the
  // streamed message just then. A failed listing gives an empty vector, so a caller expecting a
  // window to be absent would be satisfied, but the failure recorded here still fails the test.
  std::vector<std::string> ids_of(const CommandResult& list) {
    EXPECT_TRUE(list.has_value()) << list.error();
    std::vector<std::string> ids;
    if (list) {
      for (const auto& record : *list) ids.push_back(record.at("id").get<std::string>());
    }
    return ids;
  }

  // Lists afresh on each call, so it can be polled inside wait_until.
  bool listed(xcb_window_t w) {
    auto ids = ids_of(list_windows(args(Json::object())));
    return std::find(ids.begin(), ids.end(), hex(w)) != ids.end();
  }

  // This is more than a read: list_hidden_windows also drops entries whose window has closed or
  // come back on screen. Where a test calls it therefore affects what later commands find in the
  // state.
  bool listed_hidden(xcb_window_t w) {
    auto ids = ids_of(list_hidden_windows(args(Json::object()), state));
    return std::find(ids.begin(), ids.end(), hex(w)) != ids.end();
  }

  // The window manager acts on our requests asynchronously; wait for it through X events.
  bool becomes_viewable(xcb_window_t w, bool viewable) {
    return fixture.wait_until([&] { return (fixture.map_state(w) == XCB_MAP_STATE_VIEWABLE) == viewable; });
  }

  // An absent property gives nullopt, which differs from 0, a window made fully transparent. Tests
  // of restoring rely on that difference.
  std::optional<std::uint32_t> opacity(xcb_window_t w) { return fixture.opacity(w); }
  bool above(xcb_window_t w) { return fixture.above(w); }

  FixtureDisplay fixture;
  WindowState state;
};

TEST_F(Commands, IdVariantsNameTheSameWindow) {
  const auto w = window("variants");
  const std::string upper = hex(w);
  std::string lower = upper;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // For an id written 20000A the variants are 20000a, 00020000A, +20000A and +0020000a. Each pass
  // sets by the variant and restores by the canonical text, so a registry keyed by the raw text
  // would fail at the restore.
  for (const std::string& variant : {lower, "000" + upper, "+" + upper, "+00" + lower}) {
    SCOPED_TRACE(variant);
    ASSERT_EQ(error_of(set_window_opacity(args({{"id", variant}, {"opacity", 40}}), state)), "<succeeded: null>");
    EXPECT_EQ(opacity(w), platform::opacity_value(40));
    // Restoring by the canonical text finds the entry the variant made.
    ASSERT_EQ(error_of(restore_window_opacity(args({{"id", upper}}), state)), "<succeeded: null>");
    EXPECT_EQ(opacity(w), std::nullopt);
  }
}

TEST_F(Commands, BadIdsAreRefusedWithoutContactingTheServer) {
  const char* saved_display = std::getenv("DISPLAY");
  ASSERT_NE(saved_display, nullptr);
  // Copied before the variable is removed, since the pointer from getenv need not stay valid after
  // unsetenv. The null check has to come first, as a string cannot be built from a null pointer.
  const std::string display = saved_display;
  // Without DISPLAY any connection attempt would answer the connection text instead.
  unsetenv("DISPLAY");
  // These cover an empty text, a 0x prefix, a minus sign, a space on either side, a sign without
  // digits and a letter outside hexadecimal. 100000000 is one more than FFFFFFFF, the largest
  // 32-bit id; it is refused for its value, as leading zeros are accepted.
  for (const std::string bad : {"", "0x1F", "-1", " 1F", "1F ", "100000000", "+", "G1"}) {
    SCOPED_TRACE("id '" + bad + "'");
    EXPECT_EQ(error_of(hide_window(args({{"id", bad}}), state)), kInvalidId);
    EXPECT_EQ(error_of(restore_hidden_window(args({{"id", bad}}), state)), kInvalidId);
    EXPECT_EQ(error_of(set_window_opacity(args({{"id", bad}, {"opacity", 50}}), state)), kInvalidId);
    EXPECT_EQ(error_of(restore_window_opacity(args({{"id", bad}}), state)), kInvalidId);
    EXPECT_EQ(error_of(set_window_topmost(args({{"id", bad}, {"topmost", true}}), state)), kInvalidId);
  }
  // A good id gets as far as the connection.
  EXPECT_EQ(error_of(hide_window(args({{"id", "1F"}}), state)), kNoX11);
  EXPECT_EQ(error_of(list_windows(args(Json::object()))), kNoX11);
  EXPECT_EQ(error_of(list_hidden_windows(args(Json::object()), state)), kNoX11);
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", "/usr/bin/sleep"}}), state)), kNoX11);
  // Nothing is hidden at this point, yet the answer is the connection text and not a count of 0:
  // the server is reached before the hidden list is searched.
  EXPECT_EQ(error_of(show_program_windows(args({{"programPath", ""}}), state)), kNoX11);
  // The checks made while DISPLAY is missing use EXPECT, which carries on after a failure, so this
  // line is still reached and later tests in the same process find their display again.
  setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(Commands, ArgumentsAreCheckedBeforeTheId) {
  // A missing or mistyped argument is the shell's own error, never the id text.
  for (const auto& bad : {Json::object(), Json{{"id", 5}}, Json{{"id", "zz"}, {"opacity", 50.5}},
                          Json{{"id", "zz"}, {"opacity", -1}}, Json{{"id", "zz"}, {"opacity", 256}}}) {
    SCOPED_TRACE(bad.dump());
    auto result = set_window_opacity(args(bad), state);
    ASSERT_FALSE(result.has_value());
    // In the cases with the id "zz" both arguments are wrong. Getting another text than the id's
    // shows that the opacity was looked at first.
    EXPECT_NE(result.error(), kInvalidId);
    EXPECT_FALSE(result.error().empty());
  }
  auto topmost = set_window_topmost(args({{"id", "1F"}, {"topmost", "yes"}}), state);
  ASSERT_FALSE(topmost.has_value());
  EXPECT_NE(topmost.error(), kInvalidId);
}

TEST_F(Commands, HideListRestoreRoundTrip) {
  const auto w = window("round trip");
  ASSERT_TRUE(listed(w));
  EXPECT_FALSE(listed_hidden(w));

  ASSERT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
  ASSERT_TRUE(becomes_viewable(w, false));
  EXPECT_FALSE(listed(w));
  auto hidden = list_hidden_windows(args(Json::object()), state);
  ASSERT_TRUE(hidden.has_value()) << hidden.error();
  ASSERT_EQ(hidden->size(), 1u);
  // The record is the snapshot taken when the window was hidden, keys in their fixed order, with the
  // workspace it was hidden from (openbox's first, named as openbox names workspaces nobody named).
  EXPECT_EQ(hidden->at(0).dump(),
            R"({"id":")" + hex(w) +
                R"(","title":"round trip","process_id":0,"program_path":"","is_topmost":false,"desktop":0,)"
                R"("desktop_name":"desktop 1"})");

  // Hiding it again: it is no longer viewable.
  EXPECT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), kNotViewable);

  ASSERT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
  ASSERT_TRUE(becomes_viewable(w, true));
  // Being viewable and being listed are waited for separately, so the test does not assume that a
  // window is listed the moment it is mapped.
  ASSERT_TRUE(fixture.wait_until([&] { return listed(w); }));
  EXPECT_FALSE(listed_hidden(w));
  // The successful restore used up the entry, so a second one finds nothing to restore, although
  // the window itself is open.
  EXPECT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), kNotHidden);
}

// A page refreshes both lists as soon as a hide answers; neither may still show the window open.
TEST_F(Commands, AHideAnswersOnceTheWindowIsOffTheScreen) {
  Owner sleeper("sleep");
  const auto single = window("hidden alone");
  const auto first = window("program one", sleeper.pid());
  const auto second = window("program two", sleeper.pid());

  ASSERT_EQ(error_of(hide_window(args({{"id", hex(single)}}), state)), "<succeeded: null>");
  // Checked at once, without becomes_viewable. A wait here would let the test pass even if the
  // command answered before the window had left the screen, which is the very thing being tested.
  EXPECT_NE(fixture.map_state(single), XCB_MAP_STATE_VIEWABLE);
  EXPECT_FALSE(listed(single));

  // The commands match a window's program by the path its /proc link resolves to, so the test
  // reads that link rather than assume where sleep is installed.
  const std::string sleep_path = std::filesystem::read_symlink("/proc/" + std::to_string(sleeper.pid()) + "/exe");
  ASSERT_EQ(error_of(hide_program_windows(args({{"programPath", sleep_path}}), state)), "<succeeded: 2>");
  for (auto w : {first, second}) {
    EXPECT_NE(fixture.map_state(w), XCB_MAP_STATE_VIEWABLE);
    EXPECT_FALSE(listed(w));
    EXPECT_TRUE(listed_hidden(w));
  }
}

TEST_F(Commands, HidingWindowsThatCannotBeHidden) {
  WindowDescription unmapped;
  unmapped.net_wm_name = "never mapped";
  unmapped.map = false;
  const auto never_mapped = fixture.create_window(unmapped);
  EXPECT_EQ(error_of(hide_window(args({{"id", hex(never_mapped)}}), state)), kNotViewable);

  const auto gone = window("gone");
  fixture.destroy_window(gone);
  // The commands use connections of their own, and the X server promises no order between requests
  // from different clients. Syncing makes sure the window is gone before the next command asks
  // about it.
  fixture.sync();
  EXPECT_EQ(error_of(hide_window(args({{"id", hex(gone)}}), state)), kSelectedClosed);
  EXPECT_EQ(error_of(list_hidden_windows(args(Json::object()), state)), "<succeeded: []>");
}

TEST_F(Commands, WindowClosedWhileHidden) {
  const auto w = window("closes while hidden");
  ASSERT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
  ASSERT_TRUE(becomes_viewable(w, false));
  fixture.destroy_window(w);
  fixture.sync();

  EXPECT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), kClosed);
  // The failed restore kept the entry; listing drops it because the window is gone.
  EXPECT_EQ(error_of(list_hidden_windows(args(Json::object()), state)), "<succeeded: []>");
  // The same request answered kClosed above. The listing in between removed the entry, so now
  // there is nothing on record to restore.
  EXPECT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), kNotHidden);
}

// The user brings a hidden window back through another program: a task list's activation
// (_NET_ACTIVE_WINDOW) or a client mapping it. The next listing no longer calls it hidden, nor does the
// journal, so that the two lists never both hold it; a window still hidden stays listed.
TEST_F(Commands, AWindowBroughtBackElsewhereLeavesTheHiddenList) {
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // journal.
  const auto base = std::filesystem::temp_directory_path() / ("commands-journal-" + std::to_string(getpid()));
  std::filesystem::create_directories(base);
  state.journal.open(base.string(), "journal");
  // A journal that cannot be written does not make the commands fail, so a problem has to be
  // caught here, before the checks that read the file.
  ASSERT_EQ(state.journal.problem(), std::nullopt);
  // Reads the file again on each call, to see what a later start would find. An entry alone is not
  // enough, since a window can be in the journal for its opacity or always-on-top state with
  // hidden false.
  auto journaled_hidden = [&](xcb_window_t w) {
    std::ifstream in(state.journal.path(), std::ios::binary);
    auto written = state::parse_journal(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_TRUE(written.has_value()) << written.error();
    return written && written->windows.contains(w) && written->windows.at(w).hidden;
  };
  // Another client than the windows' owner and the commands' own connections.
  FixtureDisplay task_list;
  const std::vector<std::pair<std::string, std::function<void(xcb_window_t)>>> ways = {
      {"activated as a task list does",
       [&](xcb_window_t w) {
         // Zeroed first, so the data fields not set below go out as 0 and not as stray memory.
         xcb_client_message_event_t message{};
         message.response_type = XCB_CLIENT_MESSAGE;
         message.format = 32;
         message.window = w;
         message.type = task_list.atom("_NET_ACTIVE_WINDOW");
         message.data.data32[0] = 2;  // the user asked, through a pager or task list
         message.data.data32[1] = task_list.server_time();
         // The message goes to the root window with both substructure masks, because the window
         // manager is the client that selects those events there. Sent to the window itself, it
         // would not reach the manager this way.
         xcb_send_event(task_list.link(), 0, task_list.root(),
                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                        reinterpret_cast<const char*>(&message));
         task_list.sync();
       }},
      {"mapped by another client", [&](xcb_window_t w) { task_list.map_window(w); }},
  };
  // Remains hidden through both passes, so a listing that cleared the whole hidden list, instead
  // of the one window that came back, would be caught.
  const auto stays = window("stays hidden");
  ASSERT_EQ(error_of(hide_window(args({{"id", hex(stays)}}), state)), "<succeeded: null>");
  for (const auto& [way, bring_back] : ways) {
    SCOPED_TRACE(way);
    const auto w = window("comes back: " + way);
    ASSERT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
    ASSERT_TRUE(listed_hidden(w));
    ASSERT_TRUE(journaled_hidden(w));

    bring_back(w);
    ASSERT_TRUE(becomes_viewable(w, true));
    ASSERT_TRUE(fixture.wait_until([&] { return listed(w); }));
    // This has to come before the journal check: it is the listing, given the state, that notices
    // the window is back and takes it out of the journal as well.
    EXPECT_FALSE(listed_hidden(w));
    EXPECT_FALSE(journaled_hidden(w));
    EXPECT_TRUE(listed_hidden(stays));
    EXPECT_TRUE(journaled_hidden(stays));
    EXPECT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), kNotHidden);

    // Hidden once more, it has one entry again, the new snapshot.
    fixture.set_bytes_property(w, "_NET_WM_NAME", fixture.atom("UTF8_STRING"), "hidden again: " + way);
    ASSERT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
    auto hidden = list_hidden_windows(args(Json::object()), state);
    ASSERT_TRUE(hidden.has_value()) << hidden.error();
    // Exactly one, so both a missing entry and an old one left beside the new one fail. The title
    // was changed before this hide, so the next check can tell the new snapshot from the old.
    EXPECT_EQ(std::count_if(hidden->begin(), hidden->end(), [&](const Json& record) { return record.at("id") == hex(w); }), 1);
    EXPECT_TRUE(std::any_of(hidden->begin(), hidden->end(), [&](const Json& record) { return record.at("title") == "hidden again: " + way; }));
    ASSERT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), "<succeeded: null>");
  }
  state.journal.discard();
  std::filesystem::remove_all(base);
}

TEST_F(Commands, ProgramWindowsHideAndShowTogether) {
  Owner sleeper("sleep");
  const auto a = window("sleep a", sleeper.pid());
  const auto b = window("sleep b", sleeper.pid());
  const auto untouched = window("no program");
  const auto own = window("own window", static_cast<std::uint32_t>(getpid()));

  // An empty path hides nothing, even though a window without a program is open.
  // show_program_windows treats the empty path differently and matches hidden windows without a
  // program.
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", ""}}), state)), "<succeeded: 0>");
  const std::string own_path = std::filesystem::read_symlink("/proc/self/exe");
  // The path does match an open window, the test's own, but the program never hides its own
  // windows, so the count stays 0.
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", own_path}}), state)), "<succeeded: 0>");
  EXPECT_TRUE(becomes_viewable(own, true));

  const std::string sleep_path = std::filesystem::read_symlink("/proc/" + std::to_string(sleeper.pid()) + "/exe");
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", sleep_path}}), state)), "<succeeded: 2>");
  ASSERT_TRUE(becomes_viewable(a, false));
  ASSERT_TRUE(becomes_viewable(b, false));
  EXPECT_EQ(fixture.map_state(untouched), XCB_MAP_STATE_VIEWABLE);
  // Already iconified windows are not listed, so they are neither hidden nor counted again.
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", sleep_path}}), state)), "<succeeded: 0>");
  // The second hide counted 0, and it also left the two entries in place without doubling or
  // dropping them.
  EXPECT_EQ(ids_of(list_hidden_windows(args(Json::object()), state)).size(), 2u);

  EXPECT_EQ(error_of(show_program_windows(args({{"programPath", "/nonexistent"}}), state)), "<succeeded: 0>");
  EXPECT_EQ(error_of(show_program_windows(args({{"programPath", sleep_path}}), state)), "<succeeded: 2>");
  ASSERT_TRUE(becomes_viewable(a, true));
  ASSERT_TRUE(becomes_viewable(b, true));
  EXPECT_EQ(error_of(list_hidden_windows(args(Json::object()), state)), "<succeeded: []>");
}

TEST_F(Commands, ShowProgramWindowsWithEmptyPathShowsWindowsWithoutProgram) {
  Owner sleeper("sleep");
  const auto anonymous = window("anonymous");
  const auto owned = window("owned", sleeper.pid());
  ASSERT_EQ(error_of(hide_window(args({{"id", hex(anonymous)}}), state)), "<succeeded: null>");
  ASSERT_EQ(error_of(hide_window(args({{"id", hex(owned)}}), state)), "<succeeded: null>");
  ASSERT_TRUE(becomes_viewable(anonymous, false));
  ASSERT_TRUE(becomes_viewable(owned, false));

  // The empty path matches the empty program path in the anonymous window's record, so that one
  // returns and the window owned by sleep stays hidden.
  EXPECT_EQ(error_of(show_program_windows(args({{"programPath", ""}}), state)), "<succeeded: 1>");
  ASSERT_TRUE(becomes_viewable(anonymous, true));
  EXPECT_NE(fixture.map_state(owned), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(ids_of(list_hidden_windows(args(Json::object()), state)), std::vector{hex(owned)});
}

TEST_F(Commands, OpacityIsScaledAndTheFirstValueIsRestored) {
  const auto w = window("opacity");
  const std::string id = hex(w);
  // The percentage is scaled to the full 32-bit range and rounded: 1 percent of 4294967295 is
  // 42949672.95, giving 42949673, and 50 percent is 2147483647.5, giving 2147483648. The four
  // changes run on one window, so the single restore afterwards must go back past all of them.
  for (auto [percent, value] : {std::pair{1, 42949673u}, {50, 2147483648u}, {100, 4294967295u}, {0, 0u}}) {
    SCOPED_TRACE(percent);
    ASSERT_EQ(error_of(set_window_opacity(args({{"id", id}, {"opacity", percent}}), state)), "<succeeded: null>");
    EXPECT_EQ(opacity(w), value);
  }
  // No property before the first change: the restore deletes it rather than making it opaque.
  ASSERT_EQ(error_of(restore_window_opacity(args({{"id", id}}), state)), "<succeeded: null>");
  EXPECT_EQ(opacity(w), std::nullopt);
  EXPECT_EQ(error_of(restore_window_opacity(args({{"id", id}}), state)), kNotChanged);

  WindowDescription translucent;
  translucent.net_wm_name = "already translucent";
  translucent.opacity = 0x80000000u;
  const auto t = fixture.create_window(translucent);
  ASSERT_EQ(error_of(set_window_opacity(args({{"id", hex(t)}, {"opacity", 20}}), state)), "<succeeded: null>");
  ASSERT_EQ(error_of(set_window_opacity(args({{"id", hex(t)}, {"opacity", 70}}), state)), "<succeeded: null>");
  ASSERT_EQ(error_of(restore_window_opacity(args({{"id", hex(t)}}), state)), "<succeeded: null>");
  // The window had its own value before the first change. The second change found the 20 percent
  // value, 858993459, on the window; saving that would have overwritten the original, and this
  // comparison would fail.
  EXPECT_EQ(opacity(t), 0x80000000u);
}

TEST_F(Commands, OpacityOutsideZeroToOneHundredChangesNothing) {
  const auto w = window("too opaque");
  // Several of these would look valid if cut down to a smaller type: 256 becomes 0 in eight bits,
  // 4294967296 becomes 0 in 32 bits, and -9223372036854775807 becomes 1. The range must be checked
  // on the full number.
  for (const Json& percent : {Json(101), Json(255), Json(256), Json(-1), Json(4294967296), Json(-9223372036854775807),
                              Json(18446744073709551615u), Json(50.5), Json("50"), Json(nullptr)}) {
    SCOPED_TRACE(percent.dump());
    auto result = set_window_opacity(args({{"id", hex(w)}, {"opacity", percent}}), state);
    EXPECT_EQ(error_of(result), "透明度必须是 0 到 100 之间的整数。");
  }
  // A missing argument has its own text, while a null one, tried in the loop, is present but no
  // integer and gets the range text.
  EXPECT_EQ(error_of(set_window_opacity(args({{"id", hex(w)}}), state)), "缺少必需的参数“opacity”。");
  EXPECT_EQ(opacity(w), std::nullopt);
  EXPECT_EQ(error_of(restore_window_opacity(args({{"id", hex(w)}}), state)), kNotChanged);
}

TEST_F(Commands, OpacityFailuresLeaveTheRegistryAsBefore) {
  // First change on a window that is gone: reading the old value fails, nothing is recorded.
  const auto gone = window("gone");
  fixture.destroy_window(gone);
  fixture.sync();
  EXPECT_EQ(error_of(set_window_opacity(args({{"id", hex(gone)}, {"opacity", 50}}), state)), kSelectedClosed);
  EXPECT_EQ(error_of(restore_window_opacity(args({{"id", hex(gone)}}), state)), kNotChanged);

  // A later change that fails keeps the entry with the older value, and so does a failed restore.
  const auto closing = window("closing");
  ASSERT_EQ(error_of(set_window_opacity(args({{"id", hex(closing)}, {"opacity", 50}}), state)), "<succeeded: null>");
  fixture.destroy_window(closing);
  fixture.sync();
  EXPECT_EQ(error_of(set_window_opacity(args({{"id", hex(closing)}, {"opacity", 30}}), state)), kSelectedClosed);
  EXPECT_EQ(error_of(restore_window_opacity(args({{"id", hex(closing)}}), state)), kSelectedClosed);
  // Looked at after the last command, because the guard is held until the test ends.
  auto saved = state.saved_opacity.lock();
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE((*saved)->contains(closing));
}

TEST_F(Commands, TopmostRemembersTheStateBeforeTheFirstChange) {
  const auto plain = window("plain");
  WindowDescription above_description;
  above_description.net_wm_name = "already above";
  above_description.states = {"_NET_WM_STATE_ABOVE"};
  const auto already = fixture.create_window(above_description);
  // The window manager applies the state in its own time. Without this wait, the command below
  // could record the window as not on top.
  ASSERT_TRUE(fixture.wait_until([&] { return above(already); }));

  ASSERT_EQ(error_of(set_window_topmost(args({{"id", hex(plain)}, {"topmost", true}}), state)), "<succeeded: null>");
  ASSERT_TRUE(fixture.wait_until([&] { return above(plain); }));
  ASSERT_EQ(error_of(set_window_topmost(args({{"id", hex(plain)}, {"topmost", false}}), state)), "<succeeded: null>");
  ASSERT_TRUE(fixture.wait_until([&] { return !above(plain); }));
  ASSERT_EQ(error_of(set_window_topmost(args({{"id", hex(plain)}, {"topmost", true}}), state)), "<succeeded: null>");
  // Clearing a window that was never changed records its present state and sends the request anyway.
  ASSERT_EQ(error_of(set_window_topmost(args({{"id", hex(already)}, {"topmost", false}}), state)), "<succeeded: null>");
  ASSERT_TRUE(fixture.wait_until([&] { return !above(already); }));

  auto saved = state.saved_topmost.lock();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ((*saved)->size(), 2u);
  // The plain window is on top now and was on top before the second change, so false can only come
  // from before the first one. The other window is the reverse: cleared now, but remembered as
  // true.
  EXPECT_EQ((*saved)->at(plain), false);
  EXPECT_EQ((*saved)->at(already), true);
}

TEST_F(Commands, RootAndOwnWindowsAreRefusedAndLeftAlone) {
  const auto own = window("own window", static_cast<std::uint32_t>(getpid()));
  const std::vector<std::pair<xcb_window_t, std::string>> refused = {
      {fixture.root(), "这是桌面的根窗口，不能对它进行操作。"},
      {own, "这是本程序自己的窗口，不能对它进行操作。"},
  };
  for (const auto& [w, text] : refused) {
    SCOPED_TRACE(hex(w));
    EXPECT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), text);
    EXPECT_EQ(error_of(set_window_opacity(args({{"id", hex(w)}, {"opacity", 0}}), state)), text);
    EXPECT_EQ(error_of(set_window_topmost(args({{"id", hex(w)}, {"topmost", true}}), state)), text);
    // Neither restore has an entry for these windows, yet both give the refusal and not kNotHidden
    // or kNotChanged: the window is judged before the registry is searched.
    EXPECT_EQ(error_of(restore_hidden_window(args({{"id", hex(w)}}), state)), text);
    EXPECT_EQ(error_of(restore_window_opacity(args({{"id", hex(w)}}), state)), text);
    EXPECT_EQ(opacity(w), std::nullopt);
    EXPECT_FALSE(above(w));
  }
  fixture.sync();
  EXPECT_EQ(fixture.map_state(own), XCB_MAP_STATE_VIEWABLE);
  // Each guard is a temporary that ends with its own statement, so the registries are locked one
  // after another and never together.
  EXPECT_TRUE((*state.hidden_windows.lock())->empty());
  EXPECT_TRUE((*state.saved_opacity.lock())->empty());
  EXPECT_TRUE((*state.saved_topmost.lock())->empty());
}

TEST_F(Commands, WindowsThatDoNotExistAreNeverChanged) {
  const auto gone = window("gone");
  fixture.destroy_window(gone);
  fixture.sync();
  // These are well-formed ids without a window behind them, so the answer is that the window is
  // closed and not that the id is invalid. The empty registries below show that no entry was made
  // before the window was found missing.
  for (const std::string& id : {std::string("0"), std::string("1FFFFFF"), hex(gone)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(set_window_topmost(args({{"id", id}, {"topmost", true}}), state)), kSelectedClosed);
    EXPECT_EQ(error_of(set_window_opacity(args({{"id", id}, {"opacity", 10}}), state)), kSelectedClosed);
    EXPECT_EQ(error_of(hide_window(args({{"id", id}}), state)), kSelectedClosed);
  }
  EXPECT_TRUE((*state.hidden_windows.lock())->empty());
  EXPECT_TRUE((*state.saved_opacity.lock())->empty());
  EXPECT_TRUE((*state.saved_topmost.lock())->empty());
}

TEST_F(Commands, PanelsAndDesktopsAreNotOfferedNorHidden) {
  Owner sleeper("sleep");
  const auto ordinary = window("ordinary", sleeper.pid());
  std::vector<xcb_window_t> furniture;
  for (const char* type : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP"}) {
    WindowDescription description;
    description.net_wm_name = type;
    // The panel and the desktop window get the same pid as the ordinary one, so the window type is
    // what sets them apart when the whole program is hidden.
    description.pid = sleeper.pid();
    description.window_types = {type};
    furniture.push_back(fixture.create_window(description));
  }
  EXPECT_TRUE(listed(ordinary));
  const std::string sleep_path = std::filesystem::read_symlink("/proc/" + std::to_string(sleeper.pid()) + "/exe");
  for (auto w : furniture) {
    SCOPED_TRACE(hex(w));
    EXPECT_FALSE(listed(w));
    EXPECT_EQ(error_of(hide_window(args({{"id", hex(w)}}), state)), "这是桌面面板或桌面背景窗口，不能隐藏。");
  }
  // Hiding the whole program passes over its panel and desktop windows too.
  EXPECT_EQ(error_of(hide_program_windows(args({{"programPath", sleep_path}}), state)), "<succeeded: 1>");
  // Waiting for the ordinary window to go first means the hide has taken effect by the time the
  // panel and desktop windows are checked.
  ASSERT_TRUE(becomes_viewable(ordinary, false));
  for (auto w : furniture) EXPECT_EQ(fixture.map_state(w), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(ids_of(list_hidden_windows(args(Json::object()), state)), std::vector{hex(ordinary)});
}

TEST_F(Commands, ListsAreEmptyArraysWhenThereIsNothing) {
  // Only the program's own window is open, and own windows are never listed.
  window("own", static_cast<std::uint32_t>(getpid()));
  // An empty list must be [] and not null, which is what a command without a value answers, so the
  // page can go through it like any other list.
  EXPECT_EQ(error_of(list_windows(args(Json::object()))), "<succeeded: []>");
  EXPECT_EQ(error_of(list_hidden_windows(args(Json::object()), state)), "<succeeded: []>");
}

}  // namespace
}  // namespace pavrin_lib::commands
