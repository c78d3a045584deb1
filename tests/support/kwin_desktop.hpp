// A private KDE Plasma Wayland desktop for one test program: a headless KWin with XWayland on its own bus.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/private_desktop.hpp"

namespace pavrin_test {

// One window as KWin itself sees it, read by the fixture's own observer script.
struct KWinWindow {
  std::string uuid;
  std::string caption;
  std::string resource_class;
  std::string desktop_file;
  std::uint32_t pid = 0;
  bool minimized = false;
  bool keep_above = false;
  double opacity = 1.0;
  bool normal = false;
  bool x11 = false;
  std::string desktop_name;  // the virtual desktop it is on; empty on all of them
};

// The kinds of client a test can put on the desktop: three native Wayland toolkits and X11 on XWayland.
enum class KWinClient { GtkWayland, QtWayland, WestonTerminal, XtermOnXWayland };

class KWinDesktop {
 public:
  // Private folder, private dbus-daemon session bus, a copy of kwin_wayland (the installed one has a
  // file capability that fails in containers) run with --virtual --xwayland; points this process's
  // DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, DISPLAY (XWayland's), XDG_RUNTIME_DIR, HOME,
  // XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME and XDG_SESSION_TYPE=wayland at it. Throws
  // std::runtime_error naming what did not come up (and the tail of KWin's log).
  explicit KWinDesktop(std::chrono::milliseconds patience = std::chrono::seconds(60));
  KWinDesktop(const KWinDesktop&) = delete;
  KWinDesktop& operator=(const KWinDesktop&) = delete;
  // Ends the clients, KWin and the bus, and removes the folder.
  ~KWinDesktop();

  const std::filesystem::path& folder() const noexcept { return folder_; }

  // Starts a client whose window has this caption and waits until KWin lists it; answers KWin's
  // view of it. Throws when the window does not come within the desktop's patience.
  KWinWindow start_client(KWinClient client, const std::string& caption);
  // A program on this desktop with these variables set beside the desktop's own; ended with it at
  // the latest. Its output goes to the clients' log in the folder.
  ChildProcess& start_program(const std::vector<std::string>& argv, Settings extra_env = {});

  // KWin's own state, read through the fixture's observer script: every window KWin manages, and one
  // by caption.
  std::vector<KWinWindow> windows();
  std::optional<KWinWindow> window_by_caption(const std::string& caption);
  // Blocks until a window with the caption is listed and answers KWin's view of it, or throws after
  // patience: for windows of programs the test started some other way.
  KWinWindow await_window(const std::string& caption, std::chrono::milliseconds patience);
  // Blocks until no window has the caption (closed), or throws after patience.
  void await_gone(const std::string& caption, std::chrono::milliseconds patience = std::chrono::seconds(10));

  // Presses and releases a combination through KWin's org_kde_kwin_fake_input (evdev key codes,
  // modifiers first), as a keyboard would; returns once KWin has handled every key.
  void press_keys(const std::vector<std::uint32_t>& evdev_keys);

  std::string kwin_log_tail() const;

  // The observer's side of the bus; public only for the C callbacks of GDBus.
  struct Observer;

 private:
  // Loads a one-shot script with the observer's helpers before `body`, runs it and waits until it
  // reports; unloads it either way. nullopt when nothing was reported within patience.
  std::optional<std::string> run_observer_script(const std::string& body, std::chrono::milliseconds patience);
  [[noreturn]] void fail(const std::string& what);
  void shut_down() noexcept;

  std::filesystem::path folder_;
  std::chrono::milliseconds patience_;
  ChildProcess bus_;
  ChildProcess kwin_;
  std::unique_ptr<Observer> observer_;
  std::deque<ChildProcess> programs_;  // stays where it is as more start
  unsigned scripts_run_ = 0;
};

}  // namespace pavrin_test
