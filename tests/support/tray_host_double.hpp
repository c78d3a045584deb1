// A private session bus, and the StatusNotifierWatcher double that can be started and stopped on it.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace pavrin_test {

// The double's script (tests/support/status_notifier_watcher.py), run with Debian's python.
std::string status_notifier_watcher_script();

// Runs one client command of the double, as a host would act (wait-item, menu, click,
// secondary-activate, scroll ...), and waits for it; returns its exit status (0: done).
int run_tray_host_client(const std::vector<std::string>& args);

// A dbus-daemon of its own; DBUS_SESSION_BUS_ADDRESS names it for this process and its children.
class PrivateSessionBus {
 public:
  PrivateSessionBus();

 private:
  ChildProcess bus_;
};

// The watcher double on the session bus: owns org.kde.StatusNotifierWatcher from construction
// (it has answered "ready") until stop() or destruction.
class TrayHostDouble {
 public:
  TrayHostDouble();
  ~TrayHostDouble();
  TrayHostDouble(const TrayHostDouble&) = delete;
  TrayHostDouble& operator=(const TrayHostDouble&) = delete;

  // Ends the double, and with it its name on the bus.
  void stop();

 private:
  ChildProcess host_;
  int output_ = -1;  // held open: the double reports every registration on it
};

}  // namespace pavrin_test
