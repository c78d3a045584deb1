// What the commands must do with windows spread over four workspaces, as a table of checks that a
// test program runs under its window manager (one that keeps EWMH workspaces), on its X server.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/exit_pass.hpp"
#include "app/journal_replay.hpp"
#include "commands/commands.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "state/change_journal.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_test::workspaces {

using pavrin_lib::shell::Args;
using pavrin_lib::shell::CommandResult;
using pavrin_lib::shell::Json;
namespace commands = pavrin_lib::commands;
namespace platform = pavrin_lib::platform;
namespace state = pavrin_lib::state;

inline constexpr std::uint32_t kEveryWorkspace = 0xFFFFFFFF;
inline const std::vector<std::string> kNames{"Mail", "Web", "文档", "Build"};

// The desktop as a user and a pager see it: four named workspaces, requests sent as a pager sends
// them, and the answers read back from the window manager's own properties.
class Desk {
 public:
  explicit Desk(FixtureDisplay& x) : x_(x) {
    ask(x_.root(), "_NET_NUMBER_OF_DESKTOPS", {4});
    EXPECT_TRUE(x_.wait_until([&] { return root_value("_NET_NUMBER_OF_DESKTOPS") == 4u; })) << "four workspaces";
    std::string names;
    for (const auto& name : kNames) names += name + '\0';
    x_.set_bytes_property(x_.root(), "_NET_DESKTOP_NAMES", x_.atom("UTF8_STRING"), names);
    switch_to(0);
  }
  ~Desk() {
    for (auto w : windows_) x_.destroy_window(w);
    x_.sync();
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // A managed window on that workspace (kEveryWorkspace: on all), owned by `pid` when given.
  xcb_window_t window(const std::string& title, std::uint32_t desktop, std::optional<std::uint32_t> pid = std::nullopt) {
    WindowDescription description;
    description.net_wm_name = title;
    description.pid = pid;
    const auto w = x_.create_window(description);
    windows_.push_back(w);
    move(w, desktop);
    return w;
  }

  // As a pager or task list activates a window for the user.
  void activate(xcb_window_t w) {
    ask(w, "_NET_ACTIVE_WINDOW", {2, 0});
    EXPECT_TRUE(x_.wait_until([&] { return active() == w; })) << "activate " << w;
  }

  void switch_to(std::uint32_t desktop) {
    ask(x_.root(), "_NET_CURRENT_DESKTOP", {desktop, 0});
    EXPECT_TRUE(x_.wait_until([&] { return current() == desktop; })) << "switch to workspace " << desktop;
  }

  // As a pager moves a window; the window manager takes it off the screen when it leaves the user's.
  void move(xcb_window_t w, std::uint32_t desktop) {
    ask(w, "_NET_WM_DESKTOP", {desktop, 2});
    EXPECT_TRUE(x_.wait_until([&] {
      const bool shown = desktop == kEveryWorkspace || desktop == current();
      return desktop_of(w) == desktop && (viewable(w) == shown || hidden(w));
    })) << "move to workspace " << desktop;
  }

  std::optional<std::uint32_t> root_value(const char* property) {
    auto values = x_.read_u32_property(x_.root(), property);
    if (!values || values->empty()) return std::nullopt;
    return values->front();
  }
  std::optional<std::uint32_t> current() { return root_value("_NET_CURRENT_DESKTOP"); }
  std::optional<std::uint32_t> active() { return root_value("_NET_ACTIVE_WINDOW"); }
  std::optional<std::uint32_t> desktop_of(xcb_window_t w) {
    auto values = x_.read_u32_property(w, "_NET_WM_DESKTOP");
    if (!values || values->empty()) return std::nullopt;
    return values->front();
  }
  bool viewable(xcb_window_t w) { return x_.map_state(w) == XCB_MAP_STATE_VIEWABLE; }
  // Iconified, as the window manager marks it.
  bool hidden(xcb_window_t w) {
    auto states = x_.read_u32_property(w, "_NET_WM_STATE");
    return states && std::ranges::find(*states, x_.atom("_NET_WM_STATE_HIDDEN")) != states->end();
  }
  bool on_top(xcb_window_t w) {
    auto stacking = x_.read_u32_property(x_.root(), "_NET_CLIENT_LIST_STACKING");
    return stacking && !stacking->empty() && stacking->back() == w;
  }

  // Client messages sent to the root since the last call, the window manager's requests among them;
  // a marker of our own ends them, so none still on its way is missed. Needs watch_client_messages().
  std::vector<xcb_client_message_event_t> messages() {
    const auto marker = x_.atom("PAVRIN_TEST_MARKER");
    ask(x_.root(), "PAVRIN_TEST_MARKER", {});
    std::vector<xcb_client_message_event_t> all;
    while (true) {
      auto batch = x_.take_client_messages(1);
      if (batch.empty()) {
        ADD_FAILURE() << "the marker never arrived";
        return all;
      }
      for (const auto& m : batch) {
        if (m.type == marker) return all;
        all.push_back(m);
      }
    }
  }

 private:
  void ask(xcb_window_t w, const char* type, std::vector<std::uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = x_.atom(type);
    for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    xcb_send_event(x_.link(), 0, x_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    x_.sync();
  }

  FixtureDisplay& x_;
  std::vector<xcb_window_t> windows_;
};

inline std::string hex(xcb_window_t w) { return platform::format_window_id(w); }
inline Args id_args(xcb_window_t w) { return Args(Json{{"id", hex(w)}}); }
inline std::string outcome(const CommandResult& result) {
  return result ? result->dump() : "<failed: " + result.error() + ">";
}

// The listed records by id; a failed listing fails the check.
inline std::map<std::string, Json> listed(const CommandResult& list) {
  EXPECT_TRUE(list.has_value()) << list.error();
  std::map<std::string, Json> out;
  if (list) {
    for (const auto& record : *list) out.emplace(record.at("id").get<std::string>(), record);
  }
  return out;
}
inline std::map<std::string, Json> open_windows() { return listed(commands::list_windows(Args(Json::object()))); }

// A program whose /proc/PID/exe the windows name as their owner, since the commands refuse windows
// that carry the test's own process.
struct Owner {
  Owner() : process({"sleep", "1000"}) {}
  std::uint32_t pid() const { return static_cast<std::uint32_t>(process.pid()); }
  ChildProcess process;
};

inline void lists_every_workspace_with_its_name(FixtureDisplay& x) {
  Desk desk(x);
  std::vector<xcb_window_t> spread;
  for (std::uint32_t d = 0; d < 4; ++d) spread.push_back(desk.window("on workspace " + std::to_string(d + 1), d));
  const auto sticky = desk.window("on every workspace", kEveryWorkspace);
  const auto iconified = desk.window("iconified on workspace 3", 2);
  state::WindowState state;
  ASSERT_EQ(outcome(commands::hide_window(id_args(iconified), state)), "null");

  const auto records = open_windows();
  for (std::uint32_t d = 0; d < 4; ++d) {
    SCOPED_TRACE("workspace " + std::to_string(d + 1));
    ASSERT_TRUE(records.contains(hex(spread[d])));
    EXPECT_EQ(records.at(hex(spread[d])).at("desktop"), d);
    EXPECT_EQ(records.at(hex(spread[d])).at("desktop_name"), kNames[d]);
  }
  // Listed once, on no particular workspace.
  ASSERT_TRUE(records.contains(hex(sticky)));
  EXPECT_TRUE(records.at(hex(sticky)).at("desktop").is_null());
  EXPECT_TRUE(records.at(hex(sticky)).at("desktop_name").is_null());
  // Iconified on another workspace is hidden, not open.
  EXPECT_FALSE(records.contains(hex(iconified)));

  EXPECT_EQ(outcome(commands::desktop_workspaces(Args(Json::object()))),
            Json({{"count", 4}, {"current", 0}, {"names", kNames}}).dump());
  desk.switch_to(3);
  EXPECT_EQ(commands::desktop_workspaces(Args(Json::object())).value().at("current"), 3);
  // The same windows, seen from another workspace.
  const auto again = open_windows();
  for (auto w : spread) EXPECT_TRUE(again.contains(hex(w)));
  EXPECT_EQ(again.at(hex(spread[3])).at("desktop"), 3);
}

inline void hides_a_window_on_another_workspace(FixtureDisplay& x) {
  Desk desk(x);
  const auto elsewhere = desk.window("hidden from workspace 3", 2);
  state::WindowState state;
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(outcome(commands::hide_window(id_args(elsewhere), state)), "null");
  // The answer waited for the window manager to mark it hidden (it was unmapped already, so no
  // unmapping ends the wait): a listing right after no longer shows it open.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, platform::kIconifyPatience) << "waited in vain for an unmapping";
  EXPECT_TRUE(desk.hidden(elsewhere));
  EXPECT_FALSE(open_windows().contains(hex(elsewhere)));
  const auto hidden = listed(commands::list_hidden_windows(Args(Json::object()), state));
  ASSERT_TRUE(hidden.contains(hex(elsewhere)));
  EXPECT_EQ(hidden.at(hex(elsewhere)).at("desktop"), 2);
  EXPECT_EQ(hidden.at(hex(elsewhere)).at("desktop_name"), kNames[2]);
  // Iconified where it was, and the user stayed where they were.
  EXPECT_EQ(desk.desktop_of(elsewhere), 2u);
  EXPECT_EQ(desk.current(), 0u);
  EXPECT_EQ(outcome(commands::hide_window(id_args(elsewhere), state)), "<failed: 这个窗口已经关闭或隐藏。>");
}

inline void hides_and_shows_a_program_on_every_workspace(FixtureDisplay& x) {
  Desk desk(x);
  Owner owner;
  std::vector<xcb_window_t> windows;
  for (std::uint32_t d = 0; d < 4; ++d) windows.push_back(desk.window("program window " + std::to_string(d + 1), d, owner.pid()));
  const auto bystander = desk.window("another program's window", 1);
  const auto path = open_windows().at(hex(windows[0])).at("program_path").get<std::string>();
  ASSERT_FALSE(path.empty());

  state::WindowState state;
  const Args program(Json{{"programPath", path}});
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(outcome(commands::hide_program_windows(program, state)), "4");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, platform::kIconifyPatience) << "waited in vain for an unmapping";
  const auto open = open_windows();
  for (auto w : windows) {
    EXPECT_TRUE(desk.hidden(w)) << hex(w);
    EXPECT_FALSE(open.contains(hex(w))) << hex(w);
  }
  EXPECT_TRUE(open.contains(hex(bystander)));
  // A second press finds nothing left to hide.
  EXPECT_EQ(outcome(commands::hide_program_windows(program, state)), "0");

  // Shown again as restores are: on the user's workspace, the user taken nowhere.
  desk.switch_to(1);
  ASSERT_EQ(outcome(commands::show_program_windows(program, state)), "4");
  EXPECT_TRUE(x.wait_until([&] {
    return std::ranges::all_of(windows, [&](auto w) {
      return !desk.hidden(w) && desk.viewable(w) && desk.desktop_of(w) == 1u;
    });
  }));
  EXPECT_EQ(desk.current(), 1u);
  EXPECT_EQ(desk.desktop_of(bystander), 1u);
  const auto after = open_windows();
  for (auto w : windows) EXPECT_TRUE(after.contains(hex(w))) << hex(w);
}

inline void restore_brings_the_window_here_active(FixtureDisplay& x) {
  Desk desk(x);
  const auto far = desk.window("restored from workspace 4", 3);
  const auto left_behind = desk.window("hidden here, restored elsewhere", 0);
  desk.window("the window the user works in", 0);
  state::WindowState state;
  ASSERT_EQ(outcome(commands::hide_window(id_args(far), state)), "null");
  ASSERT_EQ(outcome(commands::hide_window(id_args(left_behind), state)), "null");

  ASSERT_EQ(outcome(commands::restore_hidden_window(id_args(far), state)), "null");
  EXPECT_TRUE(x.wait_until([&] {
    return desk.desktop_of(far) == 0u && desk.viewable(far) && !desk.hidden(far) && desk.active() == far &&
           desk.on_top(far);
  })) << "on workspace " << desk.desktop_of(far).value_or(99) << ", active " << desk.active().value_or(0);
  // The window came to the user, not the user to the window.
  EXPECT_EQ(desk.current(), 0u);
  EXPECT_EQ(open_windows().at(hex(far)).at("desktop"), 0);

  // Hidden from the workspace the user has left since: it follows the user too.
  desk.switch_to(2);
  ASSERT_EQ(outcome(commands::restore_hidden_window(id_args(left_behind), state)), "null");
  EXPECT_TRUE(x.wait_until([&] {
    return desk.desktop_of(left_behind) == 2u && desk.viewable(left_behind) && desk.active() == left_behind;
  }));
  EXPECT_EQ(desk.current(), 2u);
}

inline void exit_puts_windows_back_where_they_were_hidden(FixtureDisplay& x) {
  Desk desk(x);
  const auto third = desk.window("hidden from workspace 3", 2);
  const auto moved = desk.window("hidden from workspace 3, then moved to 4", 2);
  const auto here = desk.window("hidden from workspace 1", 0);
  const auto user_window = desk.window("the user's window on workspace 2", 1);
  state::WindowState state;
  for (auto w : {third, moved, here}) ASSERT_EQ(outcome(commands::hide_window(id_args(w), state)), "null");
  desk.move(moved, 3);
  desk.switch_to(1);
  desk.activate(user_window);
  x.watch_client_messages();
  desk.messages();

  pavrin_lib::app::run_exit_pass(state);

  // Activating a window on another workspace may take the user there: none is asked for.
  for (const auto& m : desk.messages()) EXPECT_NE(m.type, x.atom("_NET_ACTIVE_WINDOW")) << "for " << hex(m.window);

  EXPECT_TRUE(x.wait_until([&] {
    return !desk.hidden(third) && !desk.hidden(moved) && !desk.hidden(here) && desk.desktop_of(moved) == 2u;
  })) << "workspace of the moved window: " << desk.desktop_of(moved).value_or(99);
  EXPECT_EQ(desk.desktop_of(third), 2u);
  EXPECT_EQ(desk.desktop_of(here), 0u);
  // Nobody was taken anywhere, and the windows on other workspaces took no focus.
  EXPECT_EQ(desk.current(), 1u);
  EXPECT_EQ(desk.active(), user_window);
  const auto open = open_windows();
  for (auto w : {third, moved, here}) EXPECT_TRUE(open.contains(hex(w))) << hex(w);
  desk.switch_to(2);
  EXPECT_TRUE(x.wait_until([&] { return desk.viewable(third) && desk.viewable(moved); }));
}

// The journal of a run that was killed after hiding windows on other workspaces; one of its
// entries made to look as a journal from before workspaces were followed.
inline void the_next_start_puts_windows_back_where_they_were_hidden(FixtureDisplay& x) {
  namespace fs = std::filesystem;
  Desk desk(x);
  Owner owner;
  const auto recorded = desk.window("journal says workspace 3", 2, owner.pid());
  const auto older = desk.window("journal from before workspaces", 3, owner.pid());

  char pattern[] = "/tmp/workspace-journal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path base = pattern;
  auto ours = state::current_journal_header();
  ASSERT_TRUE(ours.has_value()) << ours.error();
  auto killed = *ours;
  killed.writer = {static_cast<std::uint32_t>(getpid()), 1};  // our id, another start: gone by now
  state::WindowState state;
  state.journal.open(base.string(), "journal", killed);
  for (auto w : {recorded, older}) ASSERT_EQ(outcome(commands::hide_window(id_args(w), state)), "null");

  const auto read = [&] {
    std::ifstream in(state.journal.path());
    return state::parse_journal(std::string(std::istreambuf_iterator<char>(in), {}));
  };
  auto written = read();
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->windows.at(recorded).hidden_from, 2u);
  EXPECT_EQ(written->windows.at(older).hidden_from, 3u);
  written->windows.at(older).hidden_from.reset();
  std::ofstream(state.journal.path(), std::ios::trunc) << state::journal_text(*written);
  // Moved while nobody watched; the journal knows better.
  desk.move(recorded, 1);

  EXPECT_EQ(pavrin_lib::app::replay_journals(base.string(), "journal", *ours), 2u);
  EXPECT_TRUE(x.wait_until([&] {
    return !desk.hidden(recorded) && !desk.hidden(older) && desk.desktop_of(recorded) == 2u;
  })) << "workspace of the moved window: " << desk.desktop_of(recorded).value_or(99);
  EXPECT_EQ(desk.desktop_of(older), 3u);
  EXPECT_EQ(desk.current(), 0u);
  fs::remove_all(base);
}

struct Check {
  const char* name;
  void (*run)(FixtureDisplay&);
};
inline void PrintTo(const Check& check, std::ostream* out) { *out << check.name; }

inline const std::array kChecks{
    Check{"ListsEveryWorkspaceWithItsName", lists_every_workspace_with_its_name},
    Check{"HidesAWindowOnAnotherWorkspace", hides_a_window_on_another_workspace},
    Check{"HidesAndShowsAProgramOnEveryWorkspace", hides_and_shows_a_program_on_every_workspace},
    Check{"RestoreBringsTheWindowHereActive", restore_brings_the_window_here_active},
    Check{"ExitPutsWindowsBackWhereTheyWereHidden", exit_puts_windows_back_where_they_were_hidden},
    Check{"TheNextStartPutsWindowsBackWhereTheyWereHidden", the_next_start_puts_windows_back_where_they_were_hidden},
};

}  // namespace pavrin_test::workspaces
