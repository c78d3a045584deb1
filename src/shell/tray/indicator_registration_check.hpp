// Notices an AppIndicator that stayed unregistered while a StatusNotifierWatcher is present, and
// tells its tray when the watcher comes and goes.
//
// libayatana-appindicator answers the watcher's appearance with a proxy on its own session bus
// connection, which reaches it through a second, independent asynchronous g_bus_get. When the
// appearance is delivered first, the library gives up on that watcher (a GLib critical from
// g_dbus_proxy_new) and never registers until the watcher goes away and comes back. Nothing is
// emitted in that case, so the check waits for the registration the watcher's presence promises
// and, when it does not come, asks for the indicator to be made again.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace pavrin_lib::shell {

inline constexpr const char* kStatusNotifierWatcherName = "org.kde.StatusNotifierWatcher";

class IndicatorRegistrationCheck {
 public:
  // `is_registered` says whether the indicator is registered with the watcher now;
  // `make_again` replaces the indicator; `watcher_changed` hears each appearance (true) and
  // disappearance (false) of the watcher. All are called on the thread whose main context was
  // the default when the check was made (the UI thread).
  IndicatorRegistrationCheck(std::function<bool()> is_registered, std::function<void()> make_again,
                             std::function<void(bool present)> watcher_changed);
  ~IndicatorRegistrationCheck();
  IndicatorRegistrationCheck(const IndicatorRegistrationCheck&) = delete;
  IndicatorRegistrationCheck& operator=(const IndicatorRegistrationCheck&) = delete;

  // The indicator reported its registration with the watcher.
  void registered();
  // The indicator was made again: the wait starts over.
  void made_again();
  // Whether a watcher owns its name on the session bus now.
  bool watcher_present() const { return watcher_present_; }

 private:
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static gboolean on_deadline(gpointer self);
  void arm();
  void disarm();

  std::function<bool()> is_registered_;
  std::function<void()> make_again_;
  std::function<void(bool)> watcher_changed_;
  guint watch_ = 0;
  GSource* deadline_ = nullptr;
  bool watcher_present_ = false;
  unsigned attempts_ = 0;
};

}  // namespace pavrin_lib::shell
