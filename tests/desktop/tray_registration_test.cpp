// A tray whose indicator learns its bus connection only after it has seen the tray host still
// registers with that host.
//
// libayatana-appindicator gets its session bus connection and watches for the host through two
// independent asynchronous requests. On a busy machine the host's appearance can arrive first;
// the library then fails to make its host proxy (a GLib critical from g_dbus_proxy_new) and
// stays off the host. This program forces that order: it stands in for g_bus_get (exported from
// the executable, so the dlopened library's calls come here) and holds the library's first
// answer until the library has reported that failure.
#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <expected>
#include <optional>
#include <string>
#include <thread>

#include "shell/core/builder.hpp"
#include "shell/menu/tray_menu.hpp"
#include "shell/tray/tray_icon.hpp"
#include "support/child_process.hpp"
#include "support/tray_host_double.hpp"
#include "windowless_run.hpp"

namespace {

// The held answer to the library's first g_bus_get, and whether the library has failed yet.
struct HeldBusAnswer {
  bool holding = true;  // only the first request is held; later ones pass straight through
  bool failure_seen = false;
  GAsyncReadyCallback callback = nullptr;
  gpointer user_data = nullptr;
  GObject* source = nullptr;
  GAsyncResult* result = nullptr;
} held;

void deliver_held_answer() {
  if (!held.failure_seen || !held.result || !held.callback) return;
  GAsyncReadyCallback callback = std::exchange(held.callback, nullptr);
  GAsyncResult* result = std::exchange(held.result, nullptr);
  callback(held.source, result, held.user_data);
  g_object_unref(result);
}

void on_real_answer(GObject* source, GAsyncResult* result, gpointer) {
  held.source = source;
  held.result = G_ASYNC_RESULT(g_object_ref(result));
  deliver_held_answer();
}

using BusGet = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);

BusGet real_bus_get() {
  static auto real = reinterpret_cast<BusGet>(dlsym(RTLD_NEXT, "g_bus_get"));
  return real;
}

void on_gio_critical(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (std::string_view(message).find("g_dbus_proxy_new") != std::string_view::npos) {
    held.failure_seen = true;
    deliver_held_answer();
    return;
  }
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

extern "C" void g_bus_get(GBusType bus_type, GCancellable* cancellable, GAsyncReadyCallback callback,
                          gpointer user_data) {
  if (!std::exchange(held.holding, false)) return real_bus_get()(bus_type, cancellable, callback, user_data);
  held.callback = callback;
  held.user_data = user_data;
  real_bus_get()(bus_type, cancellable, &on_real_answer, nullptr);
}

namespace pavrin_lib {
namespace {

TEST(TrayRegistration, RegistersWhenTheHostIsSeenBeforeTheBusConnection) {
  pavrin_test::PrivateSessionBus bus;
  pavrin_test::TrayHostDouble host;
  g_log_set_handler("GLib-GIO", G_LOG_LEVEL_CRITICAL, &on_gio_critical, nullptr);

  std::expected<void, std::string> built = std::unexpected(std::string("not run"));
  int wait_status = -1;
  std::thread waiter;
  shell::Builder builder;
  builder.setup([&](shell::ShellHandle& app) -> std::expected<void, std::string> {
    auto item = shell::TrayMenuItem::with_id(app, "only", "Only", true);
    if (!item) return std::unexpected(item.error());
    auto menu = shell::TrayMenu::with_items(app, {*item});
    if (!menu) return std::unexpected(menu.error());
    auto tray = shell::TrayIconBuilder("late-bus").menu(*menu).title("Late bus").build(app);
    if (!tray) {
      built = std::unexpected(tray.error());
      return {};
    }
    built = {};
    waiter = std::thread([&, app]() mutable {
      pavrin_test::ChildProcess wait_item(
          {"/usr/bin/python3", pavrin_test::status_notifier_watcher_script(), "wait-item", "--timeout", "15"});
      wait_status = wait_item.close_input_and_wait();
      app.exit(0);
    });
    return {};
  });
  auto status = desktop_test::run_windowless(builder, "com.zelto.pavrin.trayregistration", waiter);
  g_log_set_handler("GLib-GIO", G_LOG_LEVEL_CRITICAL, g_log_default_handler, nullptr);
  ASSERT_TRUE(status.has_value()) << status.error();

  EXPECT_EQ(*status, 0);
  ASSERT_TRUE(built.has_value()) << built.error();
  EXPECT_TRUE(held.failure_seen) << "the library saw its bus connection before the host; the order was not forced";
  ASSERT_TRUE(WIFEXITED(wait_status)) << wait_status;
  EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "the host never saw the tray register";
}

}  // namespace
}  // namespace pavrin_lib
