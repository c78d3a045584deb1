// After a run that was killed (or crashed in its exit pass), the next start puts back every change
// still showing on the same windows, and nothing else; unreadable journals never stop it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_pass.hpp"
#include "app/journal_replay.hpp"
#include "commands/commands.hpp"
#include "os/process_identity.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "platform/window_identity.hpp"
#include "platform/xcb/server_token.hpp"
#include "state/change_journal.hpp"
#include "support/change_writer.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"
#include "support/x_server.hpp"

namespace pavrin_lib::app {
namespace {

namespace fs = std::filesystem;
using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using pavrin_test::XServer;

constexpr const char* kFolder = "journal";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test program's sibling that changes windows through the commands, with its journal on.
struct Writer : pavrin_test::ChangeWriter {
  explicit Writer(const fs::path& base) : ChangeWriter(base, kFolder) {}
};

// How a window looks: what recovery must bring back.
struct Look {
  std::optional<std::uint32_t> opacity;
  bool above = false;
  bool viewable = true;
  bool operator==(const Look&) const = default;
};

class CrashRecovery : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/crash-recovery-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    auto header = state::current_journal_header();
    ASSERT_TRUE(header.has_value()) << header.error();
    ours_ = *header;
  }
  void TearDown() override { fs::remove_all(base_); }

  xcb_window_t window(const std::string& title, bool above = false, std::optional<std::uint32_t> opacity = std::nullopt) {
    WindowDescription description;
    description.net_wm_name = title;
    description.pid = window_pid_;
    if (above) description.states = {"_NET_WM_STATE_ABOVE"};
    description.opacity = opacity;
    const auto w = fixture_.create_window(description);
    if (above) {
      EXPECT_TRUE(fixture_.wait_until([&] { return fixture_.above(w); }));
    }
    return w;
  }
  static std::string id(xcb_window_t w) { return platform::format_window_id(w); }
  // Windows carry the test's own pid, which the writer process sees as another program's; tests that
  // run commands in this process give their windows another program, since commands refuse our own.
  std::uint32_t window_pid_ = static_cast<std::uint32_t>(getpid());
  Look look(xcb_window_t w) {
    return Look{fixture_.opacity(w), fixture_.above(w), fixture_.map_state(w) == XCB_MAP_STATE_VIEWABLE};
  }
  bool looks(const std::vector<xcb_window_t>& windows, const std::vector<Look>& expected) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (look(windows[i]) != expected[i]) return false;
    }
    return true;
  }
  std::size_t changed(const std::vector<xcb_window_t>& windows, const std::vector<Look>& before) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) count += look(windows[i]) != before[i] ? 1 : 0;
    return count;
  }
  std::uint32_t recover() { return replay_journals(base_.string(), kFolder, ours_); }
  xcb_window_t active_window() {
    auto active = fixture_.read_u32_property(fixture_.root(), "_NET_ACTIVE_WINDOW");
    return active && !active->empty() ? (*active)[0] : 0;
  }
  // A request to the window manager as a pager sends it on that display: the user's own doing.
  static void ask_window_manager(FixtureDisplay& display, xcb_window_t w, const char* type, std::uint32_t d0,
                                 std::uint32_t d1 = 0) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = display.atom(type);
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    message.data.data32[3] = 2;
    xcb_send_event(display.link(), 0, display.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    display.sync();
  }
  void ask_window_manager(xcb_window_t w, const char* type, std::uint32_t d0, std::uint32_t d1 = 0) {
    ask_window_manager(fixture_, w, type, d0, d1);
  }
  void activate(xcb_window_t w) { ask_window_manager(w, "_NET_ACTIVE_WINDOW", 2); }

  fs::path base_;
  state::JournalHeader ours_;
  FixtureDisplay fixture_;
};

TEST_F(CrashRecovery, KilledAfterChangingTwentyWindowsNothingStaysChanged) {
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < 20; ++i) {
    // Some start translucent or always on top, so that "back" is not always "no property".
    windows.push_back(window("window " + std::to_string(i), i % 5 == 2,
                             i % 3 == 0 ? std::optional<std::uint32_t>(0xC0000000u) : std::nullopt));
  }
  const auto bystander = window("the user's own window");
  std::vector<Look> before;
  for (auto w : windows) before.push_back(look(w));

  Writer writer(base_);
  for (int i = 0; i < 20; ++i) {
    const auto w = id(windows[i]);
    switch (i % 4) {
      case 0: writer.ok("hide " + w); break;
      case 1: writer.ok("opacity " + w + " " + std::to_string(5 * i)); break;
      case 2: writer.ok("topmost " + w + (before[i].above ? " 0" : " 1")); break;
      default:
        writer.ok("opacity " + w + " 30");
        writer.ok("opacity " + w + " 0");  // twice: the first saved value is the one that counts
        writer.ok("topmost " + w + " 1");
        writer.ok("hide " + w);
    }
  }
  // Changed and put back while the writer still ran: nothing left for recovery to do there.
  writer.ok("opacity " + id(windows[1]) + " 80");
  writer.ok("restore-opacity " + id(windows[1]));
  writer.ok("hide " + id(windows[2]));
  writer.ok("show " + id(windows[2]));
  ASSERT_TRUE(fixture_.wait_until([&] { return changed(windows, before) == 19; }))
      << changed(windows, before) << " windows changed";

  activate(bystander);
  ASSERT_TRUE(fixture_.wait_until([&] { return active_window() == bystander; }));
  writer.kill_hard();
  ASSERT_TRUE(fs::exists(writer.journal()));

  EXPECT_EQ(recover(), 19u);
  EXPECT_TRUE(fixture_.wait_until([&] { return looks(windows, before); }));
  const auto left = changed(windows, before);
  std::cout << "windows left changed after kill -9 and a new start: " << left << " of " << windows.size() << "\n";
  EXPECT_EQ(left, 0u);
  EXPECT_FALSE(fs::exists(writer.journal()));
  // The windows came back without taking the focus from where the user had it.
  EXPECT_TRUE(fixture_.wait_until([&] { return active_window() == bystander; }));
  // A second start finds nothing more to do.
  EXPECT_EQ(recover(), 0u);
}

TEST_F(CrashRecovery, ACrashInTheExitPassIsFinishedByTheNextStart) {
  const std::vector<xcb_window_t> windows{window("translucent"), window("raised"), window("hidden"),
                                          window("everything", false, 0x20000000u)};
  std::vector<Look> before;
  for (auto w : windows) before.push_back(look(w));
  Writer writer(base_);
  writer.ok("opacity " + id(windows[0]) + " 40");
  writer.ok("topmost " + id(windows[1]) + " 1");
  writer.ok("hide " + id(windows[2]));
  writer.ok("opacity " + id(windows[3]) + " 10");
  writer.ok("topmost " + id(windows[3]) + " 1");
  writer.ok("hide " + id(windows[3]));
  ASSERT_TRUE(fixture_.wait_until([&] { return changed(windows, before) == 4; }));

  writer.ok("undo-all-but-hidden");
  ASSERT_TRUE(fixture_.wait_until([&] { return changed(windows, before) == 2; }));
  writer.kill_hard();

  // Only the two hidden windows still show a change.
  EXPECT_EQ(recover(), 2u);
  EXPECT_TRUE(fixture_.wait_until([&] { return looks(windows, before); }));
}

// A kill after the journal names a change and before the X server has it: the window still shows
// what the program set before (or what it had), and the next start must still put it back.
TEST_F(CrashRecovery, AKillBetweenTheJournalWriteAndTheChangeLeavesNothingChanged) {
  struct Case {
    const char* what;
    bool above;
    std::optional<std::uint32_t> opacity;
    std::vector<std::string> done;  // requests that went through, "{}" standing for the window's id
    std::string stopped;            // the request killed at its stop point
    std::uint32_t put_back;         // windows the start puts back (0: nothing of the program's shows)
    Look changed;                   // how the window looks at the kill
  };
  const std::vector<Case> cases{
      {"a later opacity", false, std::nullopt, {"opacity {} 40"}, "opacity {} 70", 1,
       Look{platform::opacity_value(40), false, true}},
      {"a later opacity over one of the window's own", false, 0xC0000000u, {"opacity {} 40", "opacity {} 10"},
       "opacity {} 70", 1, Look{platform::opacity_value(10), false, true}},
      {"a first opacity", false, 0xC0000000u, {}, "opacity {} 70", 0, Look{0xC0000000u, false, true}},
      {"always on top cleared again", false, std::nullopt, {"topmost {} 1"}, "topmost {} 0", 1,
       Look{std::nullopt, true, true}},
      {"always on top set again", true, std::nullopt, {"topmost {} 0"}, "topmost {} 1", 1,
       Look{std::nullopt, false, true}},
      {"a first always on top", false, std::nullopt, {}, "topmost {} 1", 0, Look{std::nullopt, false, true}},
      {"a hide", false, std::nullopt, {}, "hide {}", 0, Look{std::nullopt, false, true}},
      {"a hide after a hide and a show", false, 0x80000000u, {"hide {}", "show {}"}, "hide {}", 0,
       Look{0x80000000u, false, true}},
  };
  auto with_id = [](std::string request, const std::string& window_id) {
    return request.replace(request.find("{}"), 2, window_id);
  };
  for (const auto& gap : cases) {
    SCOPED_TRACE(gap.what);
    const auto w = window(gap.what, gap.above, gap.opacity);
    const Look before = look(w);
    Writer writer(base_);
    for (const auto& request : gap.done) writer.ok(with_id(request, id(w)));
    ASSERT_TRUE(fixture_.wait_until([&] { return look(w) == gap.changed; }));
    ASSERT_TRUE(writer.stop_at_journal_write(with_id(gap.stopped, id(w))));
    writer.kill_hard();
    ASSERT_TRUE(fs::exists(writer.journal()));
    EXPECT_EQ(look(w), gap.changed);

    EXPECT_EQ(recover(), gap.put_back);
    EXPECT_TRUE(fixture_.wait_until([&] { return look(w) == before; }));
    EXPECT_FALSE(fs::exists(writer.journal()));
    fixture_.destroy_window(w);
  }
}

// The X server went away with the program's changes on record; the next server on the same display
// number has windows with the same ids, of the same kind, in the states the journal names, and none of
// them is the program's doing.
TEST_F(CrashRecovery, AJournalIsNeverAppliedToALaterServerOnTheSameDisplayNumber) {
  const std::string own_display = std::getenv("DISPLAY");
  struct DisplayBack {
    std::string display;
    ~DisplayBack() { setenv("DISPLAY", display.c_str(), 1); }
  } display_back{own_display};

  // A number that servers choosing their own (-displayfd takes the lowest free) leave alone.
  int number = 400 + getpid() % 100;
  while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  // Another program's windows as many programs make them: a class, and no _NET_WM_PID.
  auto make_windows = [](pavrin_test::FixtureDisplay& display) {
    std::vector<xcb_window_t> made;
    for (const char* title : {"minimised", "always on top", "translucent"}) {
      WindowDescription description;
      description.net_wm_name = title;
      description.wm_class = std::string("editor\0Editor\0", 14);
      made.push_back(display.create_window(description));
    }
    return made;
  };

  std::optional<XServer> first(std::in_place, pavrin_test::XServerOptions{.window_manager = true, .display_number = number});
  std::vector<xcb_window_t> ids;
  std::string journal;
  {
    FixtureDisplay on_first;
    ids = make_windows(on_first);
    Writer writer(base_);
    journal = writer.journal();
    writer.ok("hide " + id(ids[0]));
    writer.ok("topmost " + id(ids[1]) + " 1");
    writer.ok("opacity " + id(ids[2]) + " 50");
    ASSERT_TRUE(on_first.wait_until([&] {
      return on_first.map_state(ids[0]) != XCB_MAP_STATE_VIEWABLE && on_first.above(ids[1]);
    }));
    writer.kill_hard();
  }
  first.reset();

  XServer second({.window_manager = true, .display_number = number});
  ASSERT_EQ(second.display(), ":" + std::to_string(number));
  FixtureDisplay on_second;
  const auto again = make_windows(on_second);
  ASSERT_EQ(again, ids) << "the later server's windows did not get the same ids";
  // The user's own doing, each the very state the journal says the program left.
  on_second.set_u32_property(again[2], "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, {platform::opacity_value(50)});
  ask_window_manager(on_second, again[0], "WM_CHANGE_STATE", 3);
  ask_window_manager(on_second, again[1], "_NET_WM_STATE", 1, on_second.atom("_NET_WM_STATE_ABOVE"));
  ASSERT_TRUE(on_second.wait_until([&] {
    return on_second.map_state(again[0]) != XCB_MAP_STATE_VIEWABLE && on_second.above(again[1]);
  }));

  auto header = state::current_journal_header();
  ASSERT_TRUE(header.has_value()) << header.error();
  testing::internal::CaptureStderr();
  EXPECT_EQ(replay_journals(base_.string(), kFolder, *header), 0u);
  const std::string log = testing::internal::GetCapturedStderr();
  on_second.sync();
  EXPECT_NE(on_second.map_state(again[0]), XCB_MAP_STATE_VIEWABLE);
  EXPECT_TRUE(on_second.above(again[1]));
  EXPECT_EQ(on_second.opacity(again[2]), platform::opacity_value(50));
  EXPECT_NE(log.find("set aside the change journal \"" + journal + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("another X server"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(fs::exists(journal + ".set-aside"));
}

TEST_F(CrashRecovery, AClosedWindowAndAnIdNowOfAnotherProgramAreNotTouched) {
  const auto closed = window("closed while the program was down");
  const auto reused = window("id reused by another program");
  const auto control = window("still the same window");
  // Windows that do not name their process: only their class tells them apart, and without one nothing does.
  auto without_pid = [&](const char* title, std::optional<std::string> wm_class) {
    WindowDescription description;
    description.net_wm_name = title;
    description.wm_class = std::move(wm_class);
    return fixture_.create_window(description);
  };
  const auto reclassed = without_pid("id reused by a program of another class", std::string("editor\0Editor\0", 14));
  const auto classless = without_pid("no process, no class", std::nullopt);
  const auto same_class = without_pid("no process, the same class", std::string("editor\0Editor\0", 14));
  Writer writer(base_);
  writer.ok("opacity " + id(closed) + " 40");
  writer.ok("hide " + id(closed));
  writer.ok("opacity " + id(reused) + " 40");
  writer.ok("topmost " + id(reused) + " 1");
  writer.ok("opacity " + id(control) + " 40");
  for (auto w : {reclassed, classless, same_class}) writer.ok("opacity " + id(w) + " 40");
  ASSERT_TRUE(fixture_.wait_until([&] { return fixture_.above(reused); }));
  writer.kill_hard();

  fixture_.destroy_window(closed);
  // What the next start sees when the id went to another program: the window's process is another one,
  // or, for a window without one, its class.
  ChildProcess other({"sleep", "infinity"});
  fixture_.set_u32_property(reused, "_NET_WM_PID", XCB_ATOM_CARDINAL, {static_cast<std::uint32_t>(other.pid())});
  fixture_.set_bytes_property(reclassed, "WM_CLASS", XCB_ATOM_STRING, std::string("viewer\0Viewer\0", 14));
  fixture_.sync();

  EXPECT_EQ(recover(), 2u);
  EXPECT_EQ(fixture_.opacity(reused), platform::opacity_value(40));
  EXPECT_TRUE(fixture_.above(reused));
  EXPECT_EQ(fixture_.opacity(control), std::nullopt);
  EXPECT_EQ(fixture_.opacity(reclassed), platform::opacity_value(40));
  EXPECT_EQ(fixture_.opacity(classless), platform::opacity_value(40));
  EXPECT_EQ(fixture_.opacity(same_class), std::nullopt);
}

TEST_F(CrashRecovery, WhatTheUserChangedAfterTheCrashStays) {
  const auto retinted = window("opacity changed by hand");
  const auto lowered = window("always-on-top cleared by hand");
  const auto brought_back = window("shown again by hand");
  const auto untouched = window("not touched by the user", false, 0x80000000u);
  Writer writer(base_);
  writer.ok("opacity " + id(retinted) + " 30");
  writer.ok("topmost " + id(lowered) + " 1");
  writer.ok("hide " + id(brought_back));
  writer.ok("opacity " + id(untouched) + " 30");
  ASSERT_TRUE(fixture_.wait_until([&] {
    return fixture_.above(lowered) && fixture_.map_state(brought_back) != XCB_MAP_STATE_VIEWABLE;
  }));
  writer.kill_hard();

  fixture_.set_u32_property(retinted, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, {0x12345678u});
  ask_window_manager(lowered, "_NET_WM_STATE", 0, fixture_.atom("_NET_WM_STATE_ABOVE"));
  fixture_.map_window(brought_back);
  ASSERT_TRUE(fixture_.wait_until([&] {
    return !fixture_.above(lowered) && fixture_.map_state(brought_back) == XCB_MAP_STATE_VIEWABLE;
  }));

  EXPECT_EQ(recover(), 1u);
  EXPECT_EQ(fixture_.opacity(retinted), 0x12345678u);
  EXPECT_FALSE(fixture_.above(lowered));
  EXPECT_EQ(fixture_.opacity(untouched), 0x80000000u);
}

TEST_F(CrashRecovery, JournalsOfRunningWritersAndOtherDisplaysAreLeftAlone) {
  const auto w = window("changed by a running writer");
  Writer writer(base_);
  writer.ok("opacity " + id(w) + " 40");

  // The same changes as if written on another display by a writer that is gone.
  state::JournalContent elsewhere;
  elsewhere.header = ours_;
  elsewhere.header.display.display = "otherhost:7";
  elsewhere.header.writer = {static_cast<std::uint32_t>(getpid()), 1};  // our id, another start: gone
  elsewhere.windows[w] = state::JournalWindow{platform::read_window_identity(**platform::open_window_control(), w),
                                                 state::OpacityChange{std::nullopt, platform::opacity_value(40), std::nullopt},
                                                 std::nullopt, false};
  const auto other_display = base_ / kFolder / state::journal_file_name(elsewhere.header.writer);
  std::ofstream(other_display) << state::journal_text(elsewhere);

  EXPECT_EQ(recover(), 0u);
  EXPECT_EQ(fixture_.opacity(w), platform::opacity_value(40));
  EXPECT_TRUE(fs::exists(writer.journal()));
  EXPECT_TRUE(fs::exists(other_display));
  writer.ok("exit");
  EXPECT_FALSE(fs::exists(writer.journal()));
}

// Each unreadable journal is set aside with a line saying why, and the start goes on.
TEST_F(CrashRecovery, BadJournalsAreSetAside) {
  const auto w = window("named by the bad journals");
  state::JournalContent content;
  content.header = ours_;
  content.header.writer = {static_cast<std::uint32_t>(getpid()), 1};
  content.header.server = std::string(platform::xcb::kServerTokenLength, 'f');
  content.windows[w] = state::JournalWindow{{static_cast<std::uint32_t>(getpid()), 0, "", std::nullopt},
                                               state::OpacityChange{std::nullopt, 7, std::nullopt}, std::nullopt, true};
  const std::string good = state::journal_text(content);
  const fs::path folder = base_ / kFolder;
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  const fs::path outside = base_ / "outside.json";
  std::ofstream(outside) << good;

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"truncated", [&](const fs::path& p) { std::ofstream(p) << good.substr(0, good.size() / 2); },
       "not complete JSON"},
      {"corrupt", [&](const fs::path& p) { std::ofstream(p) << "\x01\x02 not a journal {"; }, "not complete JSON"},
      {"of another form", [&](const fs::path& p) { std::ofstream(p) << R"({"format":"pavrin-change-journal","version":2})"; },
       "journal's form"},
      {"of the version that did not name its server",
       [&](const fs::path& p) {
         auto old = shell::Json::parse(good);
         old["version"] = 1;
         old.erase("server");
         std::ofstream(p) << old.dump();
       },
       "did not name its X server"},
      {"with a class that is not two texts",
       [&](const fs::path& p) {
         auto odd = shell::Json::parse(good);
         odd["windows"][0]["class"] = "editor";
         std::ofstream(p) << odd.dump();
       },
       "journal's form"},
      {"huge", [&](const fs::path& p) { std::ofstream(p) << good << std::string(state::kJournalSizeLimit, ' '); },
       "more than a journal can be"},
      {"a link", [&](const fs::path& p) { fs::create_symlink(outside, p); }, "symbolic link"},
      {"foreign-owned",
       [&](const fs::path& p) {
         std::ofstream(p) << good;
         ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       },
       "belongs to user 65534"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    // Handing a file to another user needs root.
    if (std::string_view(bad.what) == "foreign-owned" && geteuid() != 0) continue;
    const fs::path journal = folder / "changes-1-1.json";
    bad.make(journal);
    testing::internal::CaptureStderr();
    EXPECT_EQ(recover(), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("set aside the change journal \"" + journal.string() + "\""), std::string::npos) << log;
    EXPECT_NE(log.find(bad.reason), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder / "changes-1-1.json.set-aside")));
    fs::remove(folder / "changes-1-1.json.set-aside");
  }
  // Nothing the bad journals name was done, and the file a link pointed at is as it was.
  EXPECT_EQ(fixture_.map_state(w), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(fixture_.opacity(w), std::nullopt);
  EXPECT_EQ(read_file(outside), good);
}

// The journal as the commands leave it: in a private folder, holding exactly what is still changed.
TEST_F(CrashRecovery, TheJournalFollowsTheCommands) {
  ChildProcess owner({"sleep", "1000"});
  window_pid_ = static_cast<std::uint32_t>(owner.pid());
  const auto w = window("followed");
  state::WindowState state;
  state.journal.open(base_.string(), kFolder, ours_);
  const fs::path path = state.journal.path();
  auto args = [&](shell::Json extra) {
    extra["id"] = id(w);
    return shell::Args(std::move(extra));
  };

  ASSERT_TRUE(commands::set_window_opacity(args({{"opacity", 25}}), state).has_value());
  ASSERT_TRUE(commands::set_window_topmost(args({{"topmost", true}}), state).has_value());
  auto written = state::parse_journal(read_file(path));
  ASSERT_TRUE(written.has_value()) << written.error();
  // The header names this server by the token its first change left on the root window.
  auto token = (*platform::open_window_control())->read_server_token();
  ASSERT_TRUE(token.has_value() && token->has_value());
  EXPECT_EQ(token->value().size(), platform::xcb::kServerTokenLength);
  auto named = ours_;
  named.server = **token;
  EXPECT_EQ(written->header, named);
  ASSERT_EQ(written->windows.size(), 1u);
  const auto& entry = written->windows.at(w);
  EXPECT_EQ(entry.identity.process_id, window_pid_);
  EXPECT_EQ(entry.identity.program_path, fs::read_symlink("/proc/" + std::to_string(owner.pid()) + "/exe").string());
  EXPECT_EQ(entry.identity.process_start_time, os::process_start_time(window_pid_));
  EXPECT_EQ(entry.opacity, (state::OpacityChange{std::nullopt, platform::opacity_value(25), std::nullopt}));
  EXPECT_EQ(entry.topmost, (state::TopmostChange{false, true, std::nullopt}));
  EXPECT_FALSE(entry.hidden);

  struct stat info {};
  ASSERT_EQ(lstat((base_ / kFolder).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A change that was noted but not kept (its request failed) is taken back out of the file.
  {
    auto control = platform::open_window_control();
    ASSERT_TRUE(control.has_value());
    auto unkept = state.journal.will_hide(**control, w, platform::WindowInfo{id(w), "followed", 0, "", false});
    EXPECT_TRUE(state::parse_journal(read_file(path))->windows.at(w).hidden);
  }
  EXPECT_EQ(state::parse_journal(read_file(path))->windows.at(w), entry);

  ASSERT_TRUE(commands::restore_window_opacity(args({}), state).has_value());
  EXPECT_FALSE(state::parse_journal(read_file(path))->windows.at(w).opacity.has_value());
  EXPECT_EQ(state.journal.problem(), std::nullopt);

  run_exit_pass(state);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(CrashRecovery, AJournalThatCannotBeWrittenNeverFailsACommand) {
  ChildProcess owner({"sleep", "1000"});
  window_pid_ = static_cast<std::uint32_t>(owner.pid());
  const auto w = window("changed without protection");
  fs::create_directories(base_ / "elsewhere");
  fs::create_directory_symlink(base_ / "elsewhere", base_ / kFolder);
  state::WindowState state;
  state.journal.open(base_.string(), kFolder, ours_);
  ASSERT_TRUE(state.journal.problem().has_value());
  EXPECT_TRUE(state.journal.problem()->starts_with(state::kJournalProblemPrefix));
  EXPECT_NE(state.journal.problem()->find("不是本程序自己的文件夹"), std::string::npos);

  shell::Json hide{{"id", id(w)}};
  EXPECT_TRUE(commands::hide_window(shell::Args(hide), state).has_value());
  EXPECT_TRUE(fixture_.wait_until([&] { return fixture_.map_state(w) != XCB_MAP_STATE_VIEWABLE; }));
  auto report = commands::take_journal_report(shell::Args(shell::Json::object()), state);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ((*report)["journalProblem"], *state.journal.problem());
  EXPECT_TRUE(fs::is_empty(base_ / "elsewhere"));
  run_exit_pass(state);
}

TEST_F(CrashRecovery, ThePageIsToldTheCountOnce) {
  state::WindowState state;
  state.journal.report_replayed_windows(3);
  auto first = commands::take_journal_report(shell::Args(shell::Json::object()), state);
  auto second = commands::take_journal_report(shell::Args(shell::Json::object()), state);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ((*first)["replayedWindows"], 3);
  EXPECT_EQ((*second)["replayedWindows"], 0);
}

}  // namespace
}  // namespace pavrin_lib::app
