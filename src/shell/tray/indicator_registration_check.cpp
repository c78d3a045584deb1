// Makes an AppIndicator again when a present StatusNotifierWatcher never saw it register; follows
// the watcher's comings and goings.
#include "shell/tray/indicator_registration_check.hpp"

#include <utility>

namespace pavrin_lib::shell {

namespace {

// How long a present watcher may take to see the indicator's registration. The library needs
// two round trips to the watcher for it; a slower answer only costs one needless re-making.
constexpr guint kRegistrationWaitMs = 1500;
// Beyond this the watcher refuses the indicator for its own reasons; making it again won't help.
constexpr unsigned kMaxAttempts = 5;

}  // namespace

IndicatorRegistrationCheck::IndicatorRegistrationCheck(std::function<bool()> is_registered,
                                                       std::function<void()> make_again,
                                                       std::function<void(bool present)> watcher_changed)
    : is_registered_(std::move(is_registered)),
      make_again_(std::move(make_again)),
      watcher_changed_(std::move(watcher_changed)) {
  // No session bus: the library has nowhere to register either, so there is nothing to check.
  watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, kStatusNotifierWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                            &IndicatorRegistrationCheck::on_watcher_appeared,
                            &IndicatorRegistrationCheck::on_watcher_vanished, this, nullptr);
}

IndicatorRegistrationCheck::~IndicatorRegistrationCheck() {
  disarm();
  // No callback of the watch runs after this returns.
  if (watch_) g_bus_unwatch_name(watch_);
}

void IndicatorRegistrationCheck::registered() {
  attempts_ = 0;
  disarm();
}

void IndicatorRegistrationCheck::made_again() {
  if (watcher_present_) arm();
}

void IndicatorRegistrationCheck::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* check = static_cast<IndicatorRegistrationCheck*>(self);
  check->watcher_present_ = true;
  check->attempts_ = 0;
  check->arm();
  check->watcher_changed_(true);
}

void IndicatorRegistrationCheck::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* check = static_cast<IndicatorRegistrationCheck*>(self);
  check->watcher_present_ = false;
  check->disarm();
  check->watcher_changed_(false);
}

gboolean IndicatorRegistrationCheck::on_deadline(gpointer self) {
  auto* check = static_cast<IndicatorRegistrationCheck*>(self);
  g_source_unref(std::exchange(check->deadline_, nullptr));
  if (check->is_registered_() || check->attempts_ >= kMaxAttempts) return G_SOURCE_REMOVE;
  ++check->attempts_;
  check->make_again_();  // calls made_again(), which waits once more
  return G_SOURCE_REMOVE;
}

void IndicatorRegistrationCheck::arm() {
  disarm();
  deadline_ = g_timeout_source_new(kRegistrationWaitMs);
  g_source_set_callback(deadline_, &IndicatorRegistrationCheck::on_deadline, this, nullptr);
  g_source_attach(deadline_, g_main_context_get_thread_default());
}

void IndicatorRegistrationCheck::disarm() {
  if (!deadline_) return;
  g_source_destroy(deadline_);
  g_source_unref(std::exchange(deadline_, nullptr));
}

}  // namespace pavrin_lib::shell
