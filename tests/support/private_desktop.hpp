// A private desktop for one window manager: its own Xvfb, session bus, home and runtime folders.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/x_server.hpp"

namespace pavrin_test {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct WindowManagerStart {
  std::vector<std::string> command;
  // Variables set for the window manager and what runs after it, beside the desktop's own.
  Settings environment = {};
  // Files written into the desktop's XDG_CONFIG_HOME first: path below it (or below HOME when it
  // starts with "~/"), content.
  Settings configuration = {};
  // Compositing window managers paint every pixel in software here, on the X server's own time.
  std::string screen = "800x600x24";
};

// The command first, where the check of started programs finds it.
inline WindowManagerStart window_manager(std::vector<std::string> command, Settings environment = {},
                                         Settings configuration = {}) {
  return {std::move(command), std::move(environment), std::move(configuration)};
}

class PrivateDesktop {
 public:
  // Starts the server and the bus, points this process's DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME and
  // XDG folders at them, then starts the window manager and waits until it manages windows. Throws
  // std::runtime_error naming what did not come up.
  explicit PrivateDesktop(const WindowManagerStart& start, std::chrono::milliseconds patience = std::chrono::seconds(60));
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;
  // Ends the programs, then the server (some window managers, fluxbox for one, end only when their
  // display goes), then the rest, and removes its folders.
  ~PrivateDesktop();

  const std::filesystem::path& folder() const noexcept { return folder_; }
  // A program on this desktop, ended with it at the latest.
  ChildProcess& start_program(const std::vector<std::string>& argv);

 private:
  std::filesystem::path folder_;
  std::optional<XServer> server_;
  ChildProcess bus_;
  ChildProcess window_manager_;
  std::deque<ChildProcess> programs_;  // stays where it is as more start
};

}  // namespace pavrin_test
