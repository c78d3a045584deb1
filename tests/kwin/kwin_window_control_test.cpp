// The commands, the exit pass, the journal's repair and the desktop watch under a headless KWin,
// with native Wayland and XWayland windows; every outcome read back from KWin's own state.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/exit_pass.hpp"
#include "app/journal_replay.hpp"
#include "commands/commands.hpp"
#include "commands/window_details_cache.hpp"
#include "os/private_files.hpp"
#include "platform/window_control.hpp"
#include "state/change_journal.hpp"
#include "state/window_registry.hpp"
#include "support/change_writer.hpp"
#include "support/kwin_desktop.hpp"

namespace pavrin_lib {
namespace {

using pavrin_test::KWinClient;
using pavrin_test::KWinDesktop;
using pavrin_test::KWinWindow;
using shell::Args;
using shell::Json;

// KWin's virtual desktops, asked and changed over D-Bus as a pager would.
GVariant* call_kwin(const char* path, const char* interface, const char* method, GVariant* parameters,
                    const GVariantType* reply) {
  // This is a reference to the process's shared session connection, so releasing it right after
  // the call does not close the bus for others.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GError* error = nullptr;
  // The wait is limited to one second, so a KWin that hangs fails the test instead of stalling it.
  // Floating parameters are consumed by the call, and callers need not release them.
  GVariant* answer = g_dbus_connection_call_sync(bus, "org.kde.KWin", path, interface, method, parameters, reply,
                                                 G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  g_object_unref(bus);
  if (!answer) {
    std::string text = error ? error->message : "no answer";
    if (error) g_error_free(error);
    throw std::runtime_error(std::string(method) + " failed: " + text);
  }
  return answer;
}

// (position, id, name) of every desktop, in order.
std::vector<std::pair<std::string, std::string>> virtual_desktops() {
  // Properties.Get wraps its result in a variant, so the reply is unpacked twice: first the box,
  // then the array inside it.
  GVariant* answer = call_kwin("/VirtualDesktopManager", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.KWin.VirtualDesktopManager", "desktops"),
                               G_VARIANT_TYPE("(v)"));
  GVariant* boxed = nullptr;
  g_variant_get(answer, "(v)", &boxed);
  std::vector<std::pair<std::string, std::string>> desktops;
  GVariantIter iter;
  g_variant_iter_init(&iter, boxed);
  guint position = 0;
  const gchar* id = nullptr;
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "(u&s&s)", &position, &id, &name)) desktops.emplace_back(id, name);
  // The loop borrowed its strings from the box and copied them into the vector, so the box can go
  // only now. The position field is dropped because the vector's own order stands for it.
  g_variant_unref(boxed);
  g_variant_unref(answer);
  return desktops;
}

// Takes a desktop's id, not its name. Set replies with nothing useful, so the reply is released at
// once; a refusal has already thrown inside call_kwin().
void switch_to_desktop(const std::string& id) {
  g_variant_unref(call_kwin("/VirtualDesktopManager", "org.freedesktop.DBus.Properties", "Set",
                            g_variant_new("(ssv)", "org.kde.KWin.VirtualDesktopManager", "current",
                                          g_variant_new_string(id.c_str())),
                            nullptr));
}

std::string current_desktop() {
  GVariant* answer = call_kwin("/VirtualDesktopManager", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.KWin.VirtualDesktopManager", "current"),
                               G_VARIANT_TYPE("(v)"));
  GVariant* boxed = nullptr;
  g_variant_get(answer, "(v)", &boxed);
  // Copied into a string before the variant that owns the text is released.
  std::string id = g_variant_get_string(boxed, nullptr);
  g_variant_unref(boxed);
  g_variant_unref(answer);
  return id;
}

// One KWin and one window control scope serve the whole suite, so windows of an earlier test may
// still be listed. Each test therefore uses captions of its own, because the helpers look windows
// up by caption.
class UnderKWin : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = new KWinDesktop();
    // Kept as a raw pointer because one test ends the scope and begins another in the middle of
    // the suite. It starts after the desktop, since it needs a KWin to talk to.
    scope = platform::begin_window_control().release();
  }
  static void TearDownTestSuite() {
    // The scope ends first, while the KWin it is connected to is still running.
    delete scope;
    delete desktop;
  }

  // Asks KWin afresh on each call, so an expectation built on it checks the real window and not
  // what our commands recorded. A missing window throws, which ends the test with its caption in
  // the message.
  static KWinWindow kwin(const std::string& caption) {
    auto window = desktop->window_by_caption(caption);
    if (!window) throw std::runtime_error("KWin lists no window \"" + caption + "\"");
    return *window;
  }

  // The id the page would get for the window, from list_windows.
  static std::string listed_id(const std::string& caption) {
    // Goes through the command itself, so the tests use ids exactly as the page receives them. The
    // first window with the title wins, which is another reason captions must not repeat.
    auto listed = commands::list_windows(Args(Json::object()));
    if (!listed) throw std::runtime_error("list_windows failed: " + listed.error());
    for (const auto& window : *listed) {
      if (window["title"] == caption) return window["id"].get<std::string>();
    }
    throw std::runtime_error("list_windows has no \"" + caption + "\"");
  }

  // A failed assertion leaves only this helper, not the calling test: the failure is recorded and
  // the test carries on to its next line.
  static void ok(const shell::CommandResult& result) {
    ASSERT_TRUE(result.has_value()) << result.error() << "\n" << desktop->kwin_log_tail();
  }

  static KWinDesktop* desktop;
  static platform::WindowControlScope* scope;
};

KWinDesktop* UnderKWin::desktop = nullptr;
platform::WindowControlScope* UnderKWin::scope = nullptr;

TEST_F(UnderKWin, ListsNativeAndXWaylandWindowsWithTheirProcesses) {
  // Checked first because the other expectations are about KWin; with a different backend chosen
  // they would say nothing about it.
  ASSERT_EQ(platform::window_control_backend(), platform::Backend::KWin);
  struct Case {
    KWinClient client;
    std::string caption;
    std::string program;
  };
  // One client per toolkit and protocol. The first caption has characters outside ASCII, so a
  // title damaged on its way from KWin would not be found below.
  const std::vector<Case> cases{
      {KWinClient::GtkWayland, "listed gtk 窗口", "pavrin-wayland-window"},
      {KWinClient::QtWayland, "listed qt", "qmlscene"},
      {KWinClient::XtermOnXWayland, "listed xterm", "xterm"},
  };
  for (const auto& c : cases) desktop->start_client(c.client, c.caption);

  auto listed = commands::list_windows(Args(Json::object()));
  ASSERT_TRUE(listed) << listed.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const KWinWindow truth = kwin(c.caption);
    const auto found = std::ranges::find_if(*listed, [&](const Json& w) { return w["title"] == c.caption; });
    ASSERT_NE(found, listed->end());
    EXPECT_EQ((*found)["process_id"], truth.pid);
    // Only the file name is compared, so it does not matter where the program is installed.
    EXPECT_EQ(std::filesystem::path((*found)["program_path"].get<std::string>()).filename(), c.program);
    EXPECT_EQ((*found)["is_topmost"], false);
  }
  // Ids are stable between listings, so the page's rows keep their windows.
  EXPECT_EQ(listed_id("listed qt"), listed_id("listed qt"));
}

TEST_F(UnderKWin, EveryChangeIsWhatKWinReportsAfterIt) {
  // Shared by both rounds. The hidden list has exactly one entry in the second round only if
  // restoring the first window removed its record.
  state::WindowState state;
  for (auto client : {KWinClient::GtkWayland, KWinClient::XtermOnXWayland}) {
    const std::string caption = client == KWinClient::GtkWayland ? "changed native" : "changed xterm";
    SCOPED_TRACE(caption);
    desktop->start_client(client, caption);
    const std::string id = listed_id(caption);

    ok(commands::hide_window(Args(Json{{"id", id}}), state));
    EXPECT_TRUE(kwin(caption).minimized);
    auto hidden = commands::list_hidden_windows(Args(Json::object()), state);
    ASSERT_TRUE(hidden) << hidden.error();
    ASSERT_EQ(hidden->size(), 1u);
    EXPECT_EQ((*hidden)[0]["title"], caption);
    ok(commands::restore_hidden_window(Args(Json{{"id", id}}), state));
    EXPECT_FALSE(kwin(caption).minimized);

    ok(commands::set_window_topmost(Args(Json{{"id", id}, {"topmost", true}}), state));
    EXPECT_TRUE(kwin(caption).keep_above);
    ok(commands::set_window_topmost(Args(Json{{"id", id}, {"topmost", false}}), state));
    EXPECT_FALSE(kwin(caption).keep_above);

    ok(commands::set_window_opacity(Args(Json{{"id", id}, {"opacity", 40}}), state));
    // The command takes percent and KWin reports a fraction, so 40 is expected as 0.4. The
    // tolerance of half a percent leaves room for rounding on the way.
    EXPECT_NEAR(kwin(caption).opacity, 0.4, 0.005);
    ok(commands::restore_window_opacity(Args(Json{{"id", id}}), state));
    EXPECT_NEAR(kwin(caption).opacity, 1.0, 0.005);
  }
}

TEST_F(UnderKWin, AClosedWindowIsAnsweredWithTheClosedText) {
  state::WindowState state;
  const KWinWindow closing = desktop->start_client(KWinClient::XtermOnXWayland, "closing soon");
  // The id has to be read while the window is still listed; afterwards there is no row to take it
  // from.
  const std::string id = listed_id("closing soon");
  ASSERT_EQ(::kill(static_cast<pid_t>(closing.pid), SIGKILL), 0);
  // The process dies at once, but KWin drops the window a little later. Without this wait the
  // command could still find it.
  desktop->await_gone("closing soon");
  // A window KWin had and closed, and an id no window of KWin's ever had.
  for (const std::string& gone : {id, std::string("1")}) {
    const auto answer = commands::hide_window(Args(Json{{"id", gone}}), state);
    ASSERT_FALSE(answer) << gone;
    EXPECT_EQ(answer.error(), platform::kSelectedWindowClosedText);
  }
}

TEST_F(UnderKWin, TheExitPassPutsEveryChangeBack) {
  state::WindowState state;
  desktop->start_client(KWinClient::GtkWayland, "exit native");
  desktop->start_client(KWinClient::QtWayland, "exit qt");
  desktop->start_client(KWinClient::XtermOnXWayland, "exit xterm");
  // Each window gets a different kind of change, so the exit pass has to undo all three kinds, and
  // state is all it is given to work from.
  ok(commands::hide_window(Args(Json{{"id", listed_id("exit native")}}), state));
  ok(commands::set_window_opacity(Args(Json{{"id", listed_id("exit qt")}, {"opacity", 30}}), state));
  ok(commands::set_window_topmost(Args(Json{{"id", listed_id("exit xterm")}, {"topmost", true}}), state));
  ASSERT_TRUE(kwin("exit native").minimized);

  app::run_exit_pass(state);

  EXPECT_FALSE(kwin("exit native").minimized);
  EXPECT_NEAR(kwin("exit qt").opacity, 1.0, 0.005);
  EXPECT_FALSE(kwin("exit xterm").keep_above);
}

TEST_F(UnderKWin, AKilledRunIsRepairedAtTheNextStart) {
  desktop->start_client(KWinClient::GtkWayland, "killed native");
  desktop->start_client(KWinClient::XtermOnXWayland, "killed xterm");
  const std::string base = os::runtime_base_directory();
  const std::string folder = "killed-run";
  // The ids are read here but used by the writer, another process, so they must mean the same
  // window in both. They are read before the scope ends because listing needs it.
  const std::string native = listed_id("killed native");
  const std::string xterm = listed_id("killed xterm");
  // The writer is the run that gets killed; this process is the next start, which comes after it.
  delete std::exchange(scope, nullptr);
  {
    pavrin_test::ChangeWriter writer(base, folder);
    // Three changes on two windows. The windows belong to this process's desktop, so they outlive
    // the writer and keep its changes when it is killed.
    writer.ok("hide " + native);
    writer.ok("opacity " + xterm + " 25");
    writer.ok("topmost " + xterm + " 1");
    writer.kill_hard();
  }
  // The killed run's script is still loaded into KWin, calling a name that is gone: the next
  // start takes its place.
  scope = platform::begin_window_control().release();
  ASSERT_EQ(platform::window_control_backend(), platform::Backend::KWin);
  // Makes sure the damage is really there before the repair; otherwise the expectations at the end
  // would hold without replay_journals() doing anything.
  ASSERT_TRUE(kwin("killed native").minimized);
  ASSERT_TRUE(kwin("killed xterm").keep_above);

  auto ours = state::current_journal_header();
  ASSERT_TRUE(ours) << ours.error();
  // The answer is 2 although three commands were given: the opacity and the topmost change fall on
  // the same window.
  EXPECT_EQ(app::replay_journals(base, folder, *ours), 2u);

  EXPECT_FALSE(kwin("killed native").minimized);
  EXPECT_NEAR(kwin("killed xterm").opacity, 1.0, 0.005);
  EXPECT_FALSE(kwin("killed xterm").keep_above);
}

TEST_F(UnderKWin, TheDesktopWatchHearsKWinsWindowEvents) {
  std::mutex mutex;
  std::condition_variable heard;
  int events = 0;
  // The callback may run on another thread, hence the lock around the counter. The subscription is
  // declared after the mutex, condition and counter it uses, so it is destroyed before them.
  auto subscription = platform::listen_window_events([&] {
    std::lock_guard lock(mutex);
    ++events;
    heard.notify_all();
  });
  ASSERT_NE(subscription, nullptr);
  // An event that arrived before the call satisfies the wait immediately. The counter then returns
  // to 0, so the next wait needs an event of its own.
  auto await_event = [&](const char* what) {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(heard.wait_for(lock, std::chrono::seconds(5), [&] { return events > 0; })) << what;
    events = 0;
  };

  desktop->start_client(KWinClient::GtkWayland, "watched");
  await_event("a window opened");
  state::WindowState state;
  const std::string id = listed_id("watched");
  {
    // Opening a window can raise more than one event. Those that came after the last wait are
    // thrown away, so they do not pass for the minimising below.
    std::lock_guard lock(mutex);
    events = 0;
  }
  ok(commands::hide_window(Args(Json{{"id", id}}), state));
  await_event("a window was minimised");
  ok(commands::restore_hidden_window(Args(Json{{"id", id}}), state));
  await_event("a window was shown again");
}

TEST_F(UnderKWin, DescribesWindowsByWhatKWinKnowsOfThem) {
  desktop->start_client(KWinClient::GtkWayland, "described native");
  desktop->start_client(KWinClient::XtermOnXWayland, "described xterm");
  commands::WindowDetailsCache cache{commands::DesktopLookup{}};
  // The answers are read by position below, native first and xterm second, in the order the ids
  // are given here.
  auto described = commands::describe_windows(
      Args(Json{{"ids", {listed_id("described native"), listed_id("described xterm")}}}), cache);
  ASSERT_TRUE(described) << described.error();
  ASSERT_EQ(described->size(), 2u);
  const Json& native = (*described)[0];
  const Json& xterm = (*described)[1];
  EXPECT_EQ(native["window_type"], "normal");
  // The class names read as text on KWin 5 (which hands them over as bytes) and 6 alike; KWin 5
  // lowers an X11 class, KWin 6 keeps it as the program set it.
  ASSERT_TRUE(xterm["wm_class"].is_object()) << xterm.dump();
  std::string xterm_class = xterm["wm_class"]["class"].get<std::string>();
  // The character goes in as unsigned because std::tolower is undefined for negative values other
  // than EOF.
  std::ranges::transform(xterm_class, xterm_class.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(xterm_class, "xterm");
  EXPECT_EQ(xterm["display_name"], "xterm");
  // A script cannot read a window's picture.
  EXPECT_TRUE(native["icon"].is_null());
}

TEST_F(UnderKWin, WindowsOnAnotherVirtualDesktopAreElsewhereAndComeToTheUser) {
  // KWin is shared by the suite, so a second desktop is added only if there is none. Position 1
  // puts it after the first, and the exact count of 2 below keeps the indices used later valid.
  if (virtual_desktops().size() < 2) {
    g_variant_unref(call_kwin("/VirtualDesktopManager", "org.kde.KWin.VirtualDesktopManager", "createDesktop",
                              g_variant_new("(us)", 1u, "Second"), nullptr));
  }
  const auto desktops = virtual_desktops();
  ASSERT_EQ(desktops.size(), 2u);
  const auto& [first_id, first_name] = desktops[0];
  const auto& [second_id, second_name] = desktops[1];
  ASSERT_EQ(second_name, "Second");
  ASSERT_EQ(current_desktop(), first_id);

  // Opened while the user was on the second desktop, which the user then left.
  switch_to_desktop(second_id);
  desktop->start_client(KWinClient::GtkWayland, "elsewhere restored");
  desktop->start_client(KWinClient::XtermOnXWayland, "elsewhere at exit");
  switch_to_desktop(first_id);
  // Confirms the setup: the window stayed on the second desktop when the user left it.
  ASSERT_EQ(kwin("elsewhere restored").desktop_name, "Second");

  auto listed = commands::list_windows(Args(Json::object()));
  ASSERT_TRUE(listed) << listed.error();
  const auto row = std::ranges::find_if(*listed, [](const Json& w) { return w["title"] == "elsewhere restored"; });
  ASSERT_NE(row, listed->end());
  // Desktops are numbered from 0 for the page, so the second one is 1 and the current one, checked
  // below, is 0.
  EXPECT_EQ((*row)["desktop"], 1);
  EXPECT_EQ((*row)["desktop_name"], "Second");
  auto workspaces = commands::desktop_workspaces(Args(Json::object()));
  ASSERT_TRUE(workspaces) << workspaces.error();
  EXPECT_EQ((*workspaces)["current"], 0) << workspaces->dump();

  state::WindowState state;
  const std::string restored = listed_id("elsewhere restored");
  // Both windows are hidden while the user is on the first desktop and they are on the second.
  // That difference separates the two ways back: restoring brings a window here, the exit pass
  // leaves it there.
  ok(commands::hide_window(Args(Json{{"id", restored}}), state));
  ok(commands::hide_window(Args(Json{{"id", listed_id("elsewhere at exit")}}), state));
  EXPECT_TRUE(kwin("elsewhere restored").minimized);

  // Restored from the page, it comes to the user's desktop, as a task list brings it.
  ok(commands::restore_hidden_window(Args(Json{{"id", restored}}), state));
  EXPECT_FALSE(kwin("elsewhere restored").minimized);
  EXPECT_EQ(kwin("elsewhere restored").desktop_name, first_name);
  EXPECT_EQ(current_desktop(), first_id);

  // Put back at exit, it goes back where it was hidden from, without taking the user there.
  app::run_exit_pass(state);
  EXPECT_FALSE(kwin("elsewhere at exit").minimized);
  EXPECT_EQ(kwin("elsewhere at exit").desktop_name, "Second");
  EXPECT_EQ(current_desktop(), first_id);
}

TEST_F(UnderKWin, OnlyKWinMaySpeakToOurService) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(bus, nullptr) << (error ? error->message : "");
  GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  ASSERT_NE(names, nullptr);
  GVariantIter* iter = nullptr;
  g_variant_get(names, "(as)", &iter);
  // Our own shared connection is skipped in the loop. The service must therefore sit on a
  // different connection, or the count of refusals would be 0 instead of 1.
  const std::string self = g_dbus_connection_get_unique_name(bus);
  int refused = 0;
  const gchar* name = nullptr;
  while (g_variant_iter_next(iter, "&s", &name)) {
    // Only unique names, which begin with a colon, are tried. A connection may also own well-known
    // names, and asking by those too would count the same refusal twice.
    if (name[0] != ':' || self == name) continue;
    // Anyone else handing our service an answer, or asking it for KWin's next request.
    GError* call_error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, name, "/com/zelto/pavrin/WindowControl",
                                                  "com.zelto.pavrin.WindowControl", "Poll",
                                                  g_variant_new("(s)", R"({"serial":1,"value":null})"), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &call_error);
    EXPECT_EQ(reply, nullptr) << name << " answered a stranger";
    if (reply) g_variant_unref(reply);
    if (call_error) {
      // Null for errors that did not come from the other side, such as a timeout. Connections
      // without this object fail with a different error name, so they are not counted as refusals.
      gchar* remote = g_dbus_error_get_remote_error(call_error);
      if (remote && std::string(remote) == "org.freedesktop.DBus.Error.AccessDenied") ++refused;
      g_free(remote);
      g_error_free(call_error);
    }
  }
  g_variant_iter_free(iter);
  g_variant_unref(names);
  g_object_unref(bus);
  EXPECT_EQ(refused, 1) << "our service, and only it, refuses";
  // And it still serves KWin.
  desktop->start_client(KWinClient::GtkWayland, "still served");
  // listed_id() throws unless list_windows gets the new window from KWin, so this shows the
  // strangers' calls did not disturb the exchange.
  EXPECT_NO_THROW(listed_id("still served"));
}

}  // namespace
}  // namespace pavrin_lib
