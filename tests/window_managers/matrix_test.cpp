// The same promises checked on every window manager people run, each on a private desktop of its
// own with real programs (two xterms, xcalc, xeyes): what the commands answer is compared with what
// the X server says afterwards. A window manager that cannot start headless fails here by name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "support/change_writer.hpp"
#include "support/fixture_display.hpp"
#include "support/private_desktop.hpp"

namespace pavrin_lib::commands {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pavrin_test::FixtureDisplay;
using shell::Json;

const std::string kNoHiding = "当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。";
const std::string kNoAbove = "当前窗口管理器没有声明支持 _NET_WM_STATE_ABOVE（窗口置顶），无法设置窗口置顶。";
const std::string kIgnored = "窗口管理器没有执行隐藏请求，窗口仍然显示在屏幕上。";

// Every hide the user makes answers within this, whatever the window manager does with it.
constexpr auto kHideAnswer = 300ms;

// What a window manager does with an iconify request.
enum class Hiding { Carried, Ignored, NotAnnounced };

struct Row {
  const char* name;
  pavrin_test::WindowManagerStart start;
  const char* announces;  // the start of the name its check window carries
  Hiding hiding;
  bool above;             // announces always-on-top (and then carries it out)
  bool compositing;       // owns _NET_WM_CM_S0 as it starts here
  // Paints every change with OpenGL, here in software (llvmpipe) on a shared processor, where it may
  // be busy for longer than kHideAnswer before it even reads the request (compiling a shader, painting
  // the last change); its hides are timed from its own answer to them.
  bool paints_in_software = false;
};

// Mutter's and Muffin's window animations, painted in software, would keep them busier still.
const pavrin_test::Settings kKeyfileSettings = {{"GSETTINGS_BACKEND", "keyfile"}};
const pavrin_test::Settings kNoAnimations = {
    {"glib-2.0/settings/keyfile",
     "[org/gnome/desktop/interface]\nenable-animations=false\n[org/cinnamon/desktop/interface]\nenable-animations=false\n"}};

using pavrin_test::window_manager;

const Row kRows[] = {
    {"openbox", window_manager({"openbox", "--sm-disable"}), "Openbox", Hiding::Carried, true, false},
    {"xfwm4", window_manager({"xfwm4", "--sm-client-disable"}), "Xfwm4", Hiding::Carried, true, true},
    // KDE_DEBUG: no crash handler that starts KWin again once its display has gone.
    {"kwin_x11", window_manager({"kwin_x11"}, {{"QT_QPA_PLATFORM", "xcb"}, {"KDE_DEBUG", "1"}}), "KWin", Hiding::Carried,
     true, true},
    {"mutter", window_manager({"mutter", "--x11", "--sm-disable"}, kKeyfileSettings, kNoAnimations), "Mutter",
     Hiding::Carried, true, true, true},
    {"muffin", window_manager({"muffin", "--x11", "--sm-disable"}, kKeyfileSettings, kNoAnimations), "Mutter (Muffin)",
     Hiding::Carried, true, true, true},
    {"marco", window_manager({"marco", "--sm-disable"}), "Metacity (Marco)", Hiding::Carried, true, true},
    {"icewm", window_manager({"icewm"}), "IceWM", Hiding::Carried, true, false},
    // Debian's fluxbox style names a wallpaper, and with no program here to set it, fluxbox's
    // wallpaper script pops up an xmessage window that would be listed beside the applications.
    {"fluxbox", window_manager({"fluxbox"}, {}, {{"~/.fluxbox/overlay", "background: none\n"}}), "Fluxbox",
     Hiding::Carried, true, false},
    // Configured: no bar and no first-start wizard, which would be windows of their own.
    {"i3", window_manager({"i3"}, {}, {{"i3/config", "# i3 config file (v4)\nfont pango:monospace 8\n"}}), "i3",
     Hiding::Ignored, false, false},
    {"awesome", window_manager({"awesome"}), "awesome", Hiding::Carried, true, false},
    {"dwm", window_manager({"dwm"}), "dwm", Hiding::NotAnnounced, false, false},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::string error_of(const shell::CommandResult& result) {
  return result ? "<succeeded: " + result->dump() + ">" : result.error();
}

std::string answer_of(const shell::CommandResult& result) { return result ? result->dump() : result.error(); }

class WindowManagerMatrix : public testing::TestWithParam<Row> {
 protected:
  // The client window a program made, found by the instance name it was given.
  xcb_window_t client(FixtureDisplay& x, const std::string& instance) {
    xcb_window_t found = XCB_NONE;
    const bool listed = x.wait_until(
        [&] {
          const auto clients = x.read_u32_property(x.root(), "_NET_CLIENT_LIST");
          if (!clients) return false;
          for (auto window : *clients) {
            // Followed before its state is read, so that its mapping wakes this wait.
            x.follow(window);
            const auto wm_class = x.read_bytes_property(window, "WM_CLASS");
            if (wm_class && wm_class->starts_with(instance + '\0') && x.map_state(window) == XCB_MAP_STATE_VIEWABLE) {
              found = window;
              return true;
            }
          }
          return false;
        },
        30s);
    EXPECT_TRUE(listed) << instance << " never showed";
    return found;
  }

  static bool has_state(FixtureDisplay& x, xcb_window_t window, const char* state) {
    const auto states = x.read_u32_property(window, "_NET_WM_STATE");
    return states && std::ranges::find(*states, x.atom(state)) != states->end();
  }
  static bool iconic(FixtureDisplay& x, xcb_window_t window) {
    const auto state = x.read_u32_property(window, "WM_STATE");
    return state && !state->empty() && state->front() == 3;
  }
  // Off the screen: unmapped, or (kept mapped) marked hidden. True when a hide answers.
  static bool off_screen(FixtureDisplay& x, xcb_window_t window) {
    return x.map_state(window) != XCB_MAP_STATE_VIEWABLE || has_state(x, window, "_NET_WM_STATE_HIDDEN");
  }
  // Off the screen and iconified as ICCCM says. A hide answers at the window manager's first sign of
  // either; the other may follow a moment later (fluxbox writes WM_STATE after unmapping, Mutter
  // _NET_WM_STATE_HIDDEN after WM_STATE).
  bool hidden(FixtureDisplay& x, xcb_window_t window) {
    EXPECT_TRUE(off_screen(x, window) || iconic(x, window)) << "no sign of hiding as the hide answered";
    return x.wait_until([&] { return off_screen(x, window) && iconic(x, window); });
  }
  static bool shown(FixtureDisplay& x, xcb_window_t window) {
    return x.map_state(window) == XCB_MAP_STATE_VIEWABLE && !iconic(x, window) &&
           !has_state(x, window, "_NET_WM_STATE_HIDDEN");
  }
  static bool active(FixtureDisplay& x, xcb_window_t window) { return active_window(x) == window; }
  // The first item: xfwm4 writes a second one.
  static xcb_window_t active_window(FixtureDisplay& x) {
    const auto active = x.read_u32_property(x.root(), "_NET_ACTIVE_WINDOW");
    return active && !active->empty() ? active->front() : XCB_NONE;
  }

  static std::set<std::string> ids(const shell::CommandResult& list) {
    std::set<std::string> out;
    if (list) {
      for (const auto& record : *list) out.insert(record["id"].get<std::string>());
    }
    return out;
  }

  // A hide, timed. Its answer comes within kHideAnswer of the request, once the window manager has done
  // it or said it will not (only finding out that it ignores the request takes the patience first), and
  // within kHideAnswer of the window manager's own change of the windows' WM_STATE (server time).
  shell::CommandResult timed_hide(FixtureDisplay& x, const char* what, const std::vector<xcb_window_t>& hiding,
                                  const std::function<shell::CommandResult()>& hide,
                                  std::chrono::milliseconds waited = 0ms) {
    const auto asked = x.server_time();
    const auto started = std::chrono::steady_clock::now();
    auto answer = hide();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const auto answered = x.server_time();
    hide_times.push_back(std::string(what) + " " + std::to_string(took.count()) + " ms");
    EXPECT_GE(took, waited) << what << " answered " << answer_of(answer);
    if (!GetParam().paints_in_software) {
      EXPECT_LT(took, waited + kHideAnswer) << what << " answered " << answer_of(answer);
    }
    if (!answer) return answer;
    for (auto window : hiding) EXPECT_TRUE(hidden(x, window));
    // Every change notification the server sent before now has been read.
    (void)x.server_time();
    for (auto window : hiding) {
      const auto changed = x.changed_at(window, "WM_STATE");
      if (!changed) {
        ADD_FAILURE() << what << ": no change of WM_STATE seen";
        continue;
      }
      // Differences of server times, which wrap around.
      EXPECT_GE(static_cast<std::int32_t>(*changed - asked), 0) << what;
      EXPECT_LT(static_cast<std::int32_t>(answered - *changed), kHideAnswer.count())
          << what << " answered " << static_cast<std::int32_t>(answered - *changed) << " ms after the window manager";
    }
    return answer;
  }

  std::vector<std::string> hide_times;
};

TEST_P(WindowManagerMatrix, KeepsEveryPromise) {
  const Row& row = GetParam();
  std::optional<pavrin_test::PrivateDesktop> desktop;
  try {
    desktop.emplace(row.start);
  } catch (const std::exception& e) {
    FAIL() << row.name << " cannot start headless: " << e.what();
  }
  FixtureDisplay x;
  // Frames are mapped and unmapped on the root: those changes wake the waits below too.
  x.watch_client_messages();
  auto& term_a_process = desktop->start_program({"xterm", "-name", "matrix-term-a", "-T", "matrix term a"});
  desktop->start_program({"xterm", "-name", "matrix-term-b", "-T", "matrix term b"});
  desktop->start_program({"xcalc", "-name", "matrix-calc"});
  desktop->start_program({"xeyes", "-name", "matrix-eyes"});
  const auto term_a = client(x, "matrix-term-a");
  const auto term_b = client(x, "matrix-term-b");
  const auto calc = client(x, "matrix-calc");
  const auto eyes = client(x, "matrix-eyes");
  ASSERT_FALSE(HasFailure());
  const std::string xterm = fs::read_symlink("/proc/" + std::to_string(term_a_process.pid()) + "/exe");
  const auto id = [](xcb_window_t w) { return platform::format_window_id(w); };
  WindowState state;

  {
    SCOPED_TRACE("desktop facts as the window manager starts");
    const auto facts = desktop_facts(Args(Json::object()), state);
    ASSERT_TRUE(facts) << facts.error();
    const auto& wm = (*facts)["window_manager"];
    EXPECT_TRUE(wm["name"].is_string() && wm["name"].get<std::string>().starts_with(row.announces)) << *facts;
    EXPECT_EQ(wm["client_list"], true);
    EXPECT_EQ(wm["iconify"], row.hiding != Hiding::NotAnnounced);
    EXPECT_EQ(wm["always_on_top"], row.above);
    EXPECT_EQ((*facts)["compositing"], x.selection_owner("_NET_WM_CM_S0") != XCB_NONE);
    EXPECT_EQ((*facts)["compositing"], row.compositing);
  }
  {
    SCOPED_TRACE("listing: the four application windows and nothing else");
    EXPECT_EQ(ids(list_windows(Args(Json::object()))), (std::set{id(term_a), id(term_b), id(calc), id(eyes)}));
  }
  // The changes that take the window manager one step each come first: a compositing window manager
  // is still busy painting the windows that just opened, a moment a user never hides in.
  {
    SCOPED_TRACE("opacity set and removed");
    ASSERT_EQ(error_of(set_window_opacity(Args(Json{{"id", id(calc)}, {"opacity", 50}}), state)), "<succeeded: null>");
    EXPECT_EQ(x.opacity(calc), 2147483648u);
    ASSERT_EQ(error_of(restore_window_opacity(Args(Json{{"id", id(calc)}}), state)), "<succeeded: null>");
    EXPECT_EQ(x.opacity(calc), std::nullopt);
  }
  {
    SCOPED_TRACE("always on top");
    const auto on = set_window_topmost(Args(Json{{"id", id(eyes)}, {"topmost", true}}), state);
    if (row.above) {
      ASSERT_EQ(error_of(on), "<succeeded: null>");
      EXPECT_TRUE(x.wait_until([&] { return x.above(eyes); }));
      ASSERT_EQ(error_of(set_window_topmost(Args(Json{{"id", id(eyes)}, {"topmost", false}}), state)),
                "<succeeded: null>");
      EXPECT_TRUE(x.wait_until([&] { return !x.above(eyes); }));
    } else {
      EXPECT_EQ(error_of(on), kNoAbove);
    }
  }
  {
    SCOPED_TRACE("hide and restore one window");
    const auto answer =
        timed_hide(x, "hide_window", {term_a}, [&] { return hide_window(Args(Json{{"id", id(term_a)}}), state); },
                   row.hiding == Hiding::Ignored ? platform::kIconifyPatience : 0ms);
    switch (row.hiding) {
      case Hiding::Carried:
        ASSERT_EQ(error_of(answer), "<succeeded: null>");
        EXPECT_TRUE(x.wait_until([&] { return !ids(list_windows(Args(Json::object()))).contains(id(term_a)); }));
        EXPECT_EQ(ids(list_hidden_windows(Args(Json::object()), state)), std::set{id(term_a)});
        ASSERT_EQ(error_of(restore_hidden_window(Args(Json{{"id", id(term_a)}}), state)), "<succeeded: null>");
        EXPECT_TRUE(x.wait_until([&] { return shown(x, term_a) && active(x, term_a); }))
            << "shown " << shown(x, term_a) << ", active window " << active_window(x);
        EXPECT_TRUE(ids(list_windows(Args(Json::object()))).contains(id(term_a)));
        EXPECT_TRUE(ids(list_hidden_windows(Args(Json::object()), state)).empty());
        break;
      case Hiding::Ignored: {
        EXPECT_EQ(error_of(answer), kIgnored);
        EXPECT_TRUE(shown(x, term_a));
        EXPECT_TRUE(ids(list_hidden_windows(Args(Json::object()), state)).empty());
        EXPECT_EQ((*desktop_facts(Args(Json::object()), state))["window_manager"]["iconify"], false);
        // Known from now on: asked again, it answers at once.
        const auto again = timed_hide(x, "hide_window again", {term_b},
                                      [&] { return hide_window(Args(Json{{"id", id(term_b)}}), state); });
        EXPECT_EQ(error_of(again), kIgnored);
        break;
      }
      case Hiding::NotAnnounced:
        EXPECT_EQ(error_of(answer), kNoHiding);
        EXPECT_TRUE(shown(x, term_a));
        break;
    }
  }
  {
    SCOPED_TRACE("hide and show a program's windows");
    const auto answer = timed_hide(x, "hide_program_windows", {term_a, term_b}, [&] {
      return hide_program_windows(Args(Json{{"programPath", xterm}}), state);
    });
    if (row.hiding == Hiding::Carried) {
      ASSERT_EQ(error_of(answer), "<succeeded: 2>");
      EXPECT_TRUE(shown(x, calc));
      EXPECT_EQ(ids(list_hidden_windows(Args(Json::object()), state)), (std::set{id(term_a), id(term_b)}));
      ASSERT_EQ(error_of(show_program_windows(Args(Json{{"programPath", xterm}}), state)), "<succeeded: 2>");
      EXPECT_TRUE(x.wait_until([&] {
        return shown(x, term_a) && shown(x, term_b) && (active(x, term_a) || active(x, term_b));
      }));
    } else {
      EXPECT_EQ(error_of(answer), row.hiding == Hiding::Ignored ? kIgnored : kNoHiding);
      EXPECT_TRUE(shown(x, term_a));
      EXPECT_TRUE(shown(x, term_b));
    }
    EXPECT_TRUE(ids(list_hidden_windows(Args(Json::object()), state)).empty());
  }
  {
    SCOPED_TRACE("SIGTERM puts everything back");
    pavrin_test::ChangeWriter writer(desktop->folder(), "journal");
    const auto hide = writer.ask("hide " + id(term_b));
    writer.ok("opacity " + id(calc) + " 30");
    const auto top = writer.ask("topmost " + id(eyes) + " 1");
    if (row.hiding == Hiding::Carried) {
      EXPECT_EQ(hide, "ok null");
      EXPECT_TRUE(hidden(x, term_b));
    } else {
      EXPECT_TRUE(hide.starts_with("error ")) << hide;
    }
    EXPECT_EQ(top, row.above ? "ok null" : "error " + kNoAbove);
    if (row.above) {
      EXPECT_TRUE(x.wait_until([&] { return x.above(eyes); }));
    }
    const int status = writer.terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_TRUE(x.wait_until([&] { return shown(x, term_b) && !x.above(eyes) && !x.opacity(calc); }))
        << "term b shown " << shown(x, term_b) << ", eyes above " << x.above(eyes);
    if (row.hiding == Hiding::Carried) {
      EXPECT_TRUE(x.wait_until([&] { return active(x, term_b); }));
    }
  }
  {
    SCOPED_TRACE("desktop facts afterwards");
    const auto facts = desktop_facts(Args(Json::object()), state);
    ASSERT_TRUE(facts) << facts.error();
    EXPECT_EQ((*facts)["window_manager"]["iconify"], row.hiding == Hiding::Carried);
  }
  std::string times;
  for (const auto& t : hide_times) times += " " + t + ";";
  RecordProperty("hide_answers", times);
  std::cout << row.name << ":" << times << "\n";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowManagerMatrix, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavrin_lib::commands
