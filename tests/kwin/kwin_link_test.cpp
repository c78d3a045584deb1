// Our script inside a headless KWin: it carries out only its table's operations with checked
// arguments, comes back after KWin drops it, and is gone from KWin when the link ends.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#include <string>
#include <vector>

#include "platform/kwin/kwin_link.hpp"
#include "support/kwin_desktop.hpp"

namespace pavrin_lib::platform::kwin {
namespace {

using pavrin_test::KWinClient;
using pavrin_test::KWinDesktop;

// Asks KWin's scripting interface about our script by name, as any program on the bus may.
bool script_loaded() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                                "isScriptLoaded", g_variant_new("(s)", std::string(kScriptName).c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean loaded = FALSE;
  if (reply) g_variant_get(reply, "(b)", &loaded);
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
  return loaded;
}

void unload_script_behind_our_back() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                                "unloadScript", g_variant_new("(s)", std::string(kScriptName).c_str()),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
}

TEST(KWinLink, CarriesOutOnlyItsTableWithCheckedArguments) {
  KWinDesktop desktop;
  const auto window = desktop.start_client(KWinClient::GtkWayland, "checked");
  auto link = KWinLink::start();
  ASSERT_TRUE(link) << link.error();
  const std::string uuid = window.uuid.substr(window.uuid.front() == '{' ? 1 : 0, 36);

  auto found = (*link)->ask("window", {{"uuid", uuid}});
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ((*found)["caption"], "checked");

  struct Case {
    std::string operation;
    nlohmann::json args;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"eval", {{"code", "workspace.activeClient.minimized = true"}}, "unknown operation"},
      {"toString", nlohmann::json::object(), "unknown operation"},
      {"__proto__", nlohmann::json::object(), "unknown operation"},
      {"window", {{"uuid", "x"}}, "bad uuid"},
      {"window", {{"uuid", 42}}, "bad uuid"},
      {"window", {{"uuid", "00000000-0000-0000-0000-000000000000"}}, "gone"},
      {"set_minimized", {{"uuid", uuid}, {"value", "true"}}, "bad value"},
      {"set_keep_above", {{"uuid", uuid}, {"value", 1}}, "bad value"},
      {"set_opacity", {{"uuid", uuid}, {"value", 2}}, "bad value"},
      {"set_opacity", {{"uuid", uuid}, {"value", -0.5}}, "bad value"},
      {"set_opacity", {{"uuid", uuid}, {"value", nullptr}}, "bad value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation + " " + c.args.dump());
    auto answer = (*link)->ask(c.operation, c.args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(refusal_reason(answer.error()), c.reason);
  }
  // Nothing refused was carried out.
  const auto after = desktop.window_by_caption("checked");
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->minimized);
  EXPECT_FALSE(after->keep_above);
  EXPECT_DOUBLE_EQ(after->opacity, 1.0);
}

TEST(KWinLink, ComesBackAfterKWinDropsItsScriptAndLeavesNothingLoaded) {
  KWinDesktop desktop;
  desktop.start_client(KWinClient::XtermOnXWayland, "dropped");
  {
    auto link = KWinLink::start();
    ASSERT_TRUE(link) << link.error();
    ASSERT_TRUE(script_loaded());

    unload_script_behind_our_back();
    // The request in flight is lost with the script: it fails with a sentence, within its patience.
    auto lost = (*link)->ask("list");
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), kKWinNoAnswerText);
    // The next one loads the script again.
    auto listed = (*link)->ask("list");
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_TRUE(std::ranges::any_of(*listed, [](const auto& w) { return w["caption"] == "dropped"; }));
    EXPECT_TRUE(script_loaded());
  }
  EXPECT_FALSE(script_loaded());
}

// KWin's process, as the bus knows the owner of its name.
pid_t kwin_pid() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                g_variant_new("(s)", "org.kde.KWin"), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  guint32 pid = 0;
  if (reply) g_variant_get(reply, "(u)", &pid);
  if (reply) g_variant_unref(reply);
  g_object_unref(bus);
  return static_cast<pid_t>(pid);
}

TEST(KWinLink, AKWinThatDoesNotAnswerCostsASentenceNotAFreeze) {
  KWinDesktop desktop;
  auto link = KWinLink::start();
  ASSERT_TRUE(link) << link.error();
  const pid_t kwin = kwin_pid();
  ASSERT_GT(kwin, 0);
  ASSERT_EQ(::kill(kwin, SIGSTOP), 0);
  using Clock = std::chrono::steady_clock;
  auto timed = [&](std::chrono::milliseconds limit) {
    const auto start = Clock::now();
    auto answer = (*link)->ask("list");
    EXPECT_LE(Clock::now() - start, limit);
    return answer;
  };
  // The request in flight waits out its patience; the attempt to load the script again, its calls'.
  auto first = timed(kRequestPatience + std::chrono::milliseconds(500));
  auto second = timed(3 * kCallPatience + std::chrono::milliseconds(500));
  // From then on for a while, at once: a command's further requests do not add up.
  auto third = timed(std::chrono::milliseconds(100));
  ::kill(kwin, SIGCONT);
  for (const auto& answer : {first, second, third}) {
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kKWinNoAnswerText);
  }
}

}  // namespace
}  // namespace pavrin_lib::platform::kwin
