// The wlroots backend under a headless sway run as an unprivileged user: native Wayland windows
// listed, activated (read back from sway's own tree), followed by events, and the changes the
// protocol cannot make refused in words.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "os/unique_fd.hpp"
#include "platform/window_control.hpp"
#include "platform/wlroots/wlroots_backend.hpp"
#include "state/window_registry.hpp"
#include "support/child_process.hpp"
#include "support/desktop_processes.hpp"

namespace pavrin_lib {
namespace {

namespace fs = std::filesystem;
using pavrin_test::ChildProcess;
using pavrin_test::SpawnOptions;
using shell::Args;
using shell::Json;

// This bounds the wait for sway's first line and, separately, each call to EventWatch::await.
constexpr auto kPatience = std::chrono::seconds(20);

// A headless sway on a private runtime folder, as the user nobody (sway refuses root); this process
// is pointed at its socket.
class SwayDesktop {
 public:
  // The order matters: the FIFO exists and has a reader before sway starts, and this process's
  // environment changes only once sway has named its sockets. Any failed step throws, so a
  // constructed desktop means a sway that has loaded its configuration.
  SwayDesktop() {
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup) throw std::runtime_error("no user nobody or group nogroup");
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/pavrin-sway-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    folder_ = folder;
    const fs::path ready = folder_ / "ready";
    if (mkfifo(ready.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    // sway tells the test its sockets through the FIFO once it has loaded its configuration and runs.
    std::ofstream(folder_ / "config") << "exec printf '%s %s\\n' \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" > " << ready.string()
                                      << "\n";
    // mkdtemp makes the folder with mode 0700 and the FIFO is 0600, so without the change of owner
    // sway, running as nobody, could neither enter the folder nor write its answer. Changing
    // owners and the setpriv call below both need this process to be privileged.
    for (const fs::path& path : {folder_, ready, folder_ / "config"}) {
      if (chown(path.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) throw std::runtime_error("chown failed");
    }
    fs::create_directory(folder_ / "home");
    // Opening for reading with O_NONBLOCK returns at once although nobody writes yet; a blocking
    // open would hang here, before sway is even started. Having the reader open also lets the
    // shell's redirection in sway's configuration go through without waiting.
    os::UniqueFd reader(open(ready.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!reader) throw std::runtime_error("cannot open the FIFO");
    // This process opens the log and the children inherit the descriptor, so sway can write to it
    // without rights to the file itself. The test windows write to the same descriptor, which lets
    // log_tail show both.
    log_.reset(open((folder_ / "sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    SpawnOptions options;
    options.stderr_fd = log_.get();
    // env -i drops everything inherited from the test run, so sway sees only the variables listed
    // here and cannot attach to a surrounding desktop. The headless backend and the pixman
    // software renderer let it run without a screen, input devices or a GPU.
    sway_ = ChildProcess({"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                          "--regid=" + std::to_string(nogroup->gr_gid), "--clear-groups", "env", "-i",
                          "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string(),
                          "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "sway", "-c",
                          (folder_ / "config").string()},
                         options);
    std::string line;
    try {
      // A timeout or an early exit says little by itself, so the error is thrown again with the
      // end of sway's log attached.
      line = pavrin_test::first_line(reader.get(), kPatience, "sway");
    } catch (const std::exception& error) {
      throw std::runtime_error(std::string(error.what()) + "\n" + log_tail());
    }
    std::istringstream words(line);
    words >> socket_ >> ipc_socket_;
    if (socket_.empty() || ipc_socket_.empty()) throw std::runtime_error("sway told no sockets: " + line);

    // From here on the process and the children it starts find this sway through the environment.
    // That is why the fixture builds the desktop before it touches the platform code.
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("GDK_BACKEND", "wayland", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // Nothing in this class creates no-bus, so a client that tries the session bus fails to
    // connect instead of reaching the bus of whoever runs the tests.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
    setenv("HOME", (folder_ / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ / "home" / "state").c_str(), 1);
    unsetenv("DISPLAY");
  }
  SwayDesktop(const SwayDesktop&) = delete;
  SwayDesktop& operator=(const SwayDesktop&) = delete;
  // Windows go first, while their compositor still runs, then sway, then the folder holding its
  // files. The error_code overload keeps a failed removal from throwing out of the destructor.
  ~SwayDesktop() {
    windows_.clear();
    sway_.terminate(std::chrono::seconds(5));
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A GTK 3 window on sway, open until close_window.
  void open_window(const std::string& title, const std::string& app_id) {
    SpawnOptions options;
    // The pipe is the window's lifeline: close_window ends the program by closing its input.
    options.stdin_pipe = true;
    options.stderr_fd = log_.get();
    windows_.emplace_back(title, ChildProcess({PAVRIN_WAYLAND_WINDOW, "--title", title, "--app-id", app_id}, options));
  }
  // The predicate does the closing itself and waits for the process before its entry is erased.
  // All windows with the title are closed, and an unknown title does nothing.
  void close_window(const std::string& title) {
    std::erase_if(windows_, [&](auto& window) {
      if (window.first != title) return false;
      window.second.close_input_and_wait();
      return true;
    });
  }

  // sway's own answer: the name of the node its tree marks focused.
  std::optional<std::string> focused_title() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    os::UniqueFd read_end(ends[0]);
    os::UniqueFd write_end(ends[1]);
    SpawnOptions options;
    options.stdout_fd = write_end.get();
    ChildProcess swaymsg({"swaymsg", "-s", ipc_socket_, "-t", "get_tree", "-r"}, options);
    // The parent's copy of the write end must be closed before reading; otherwise the loop below
    // would never see end of file, even after swaymsg exits.
    write_end.reset();
    std::string text;
    char buffer[4096];
    // The output is drained before waiting for the process, because a tree larger than the pipe's
    // buffer would block swaymsg in its write while the test waited for it to end.
    for (ssize_t n; (n = read(read_end.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    swaymsg.close_input_and_wait();
    return focused_in(Json::parse(text));
  }

  std::string log_tail() const {
    std::ifstream log(folder_ / "sway.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Keeps the last 4000 bytes: a log of 5000 is cut from offset 1000, while a shorter one starts
    // at 0 and is shown whole.
    return "sway's log:\n" + text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
  }

 private:
  static std::optional<std::string> focused_in(const Json& node) {
    // Searches depth first, tiled children before floating ones. Only a node of type con counts,
    // so a focused empty workspace gives no title instead of its own name.
    if (node.value("focused", false) && node.value("type", "") == "con") return node.value("name", "");
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (!node.contains(key)) continue;
      for (const auto& child : node[key]) {
        if (auto found = focused_in(child)) return found;
      }
    }
    return std::nullopt;
  }

  fs::path folder_;
  os::UniqueFd log_;
  ChildProcess sway_;
  std::string socket_;
  std::string ipc_socket_;
  std::vector<std::pair<std::string, ChildProcess>> windows_;
};

// The backend's events, counted; a test waits for a state of the desktop by re-checking it after each.
class EventWatch {
 public:
  EventWatch()
      : subscription_(platform::listen_window_events([this] {
          {
            std::lock_guard lock(mutex_);
            ++count_;
          }
          changed_.notify_all();
        })) {}

  bool subscribed() const { return subscription_ != nullptr; }
  std::uint64_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // Whether `holds` came true; it is asked first and after every event, for kPatience at most.
  bool await(const std::function<bool()>& holds) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      // The count is noted before the check, so an event that lands during the check is not lost:
      // with seen at 4 and the count raised to 5 meanwhile, the wait returns at once. The lock is
      // released around holds() so that the callback can count while the desktop is being queried.
      // One deadline covers all rounds.
      const auto seen = count_;
      lock.unlock();
      if (holds()) return true;
      lock.lock();
      if (!changed_.wait_until(lock, deadline, [&] { return count_ != seen; })) return false;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t count_ = 0;
  // Declared last so that the mutex, condition and counter exist before the callback can first
  // run, and still exist while the subscription is being destroyed.
  std::unique_ptr<platform::WindowEventsSubscription> subscription_;
};

// A failed listing throws instead of returning nullopt, so an empty answer really means that no
// window has the title. With duplicate titles the first one wins.
std::optional<platform::WindowInfo> listed(const std::string& title) {
  auto windows = platform::list_client_windows();
  if (!windows) throw std::runtime_error(windows.error());
  for (const auto& window : *windows) {
    if (window.title == title) return window;
  }
  return std::nullopt;
}

// All tests share one sway, scope and event watch, so each test uses titles of its own and closes
// its windows at the end.
class UnderSway : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = new SwayDesktop();
    // Ownership passes to the raw pointer, which TearDownTestSuite deletes after the watch and
    // before the desktop, the reverse of this order.
    scope = platform::begin_window_control().release();
    watch = new EventWatch();
  }
  static void TearDownTestSuite() {
    delete watch;
    delete scope;
    delete desktop;
  }

  // Opens a window and waits, through the backend's events, until it is listed.
  static platform::WindowInfo open_listed(const std::string& title, const std::string& app_id) {
    desktop->open_window(title, app_id);
    std::optional<platform::WindowInfo> found;
    // The condition stores what it finds, so the returned window comes from the very listing that
    // ended the wait.
    if (!watch->await([&] { return (found = listed(title)).has_value(); })) {
      throw std::runtime_error("\"" + title + "\" was never listed\n" + desktop->log_tail());
    }
    return *found;
  }

  static SwayDesktop* desktop;
  static platform::WindowControlScope* scope;
  static EventWatch* watch;
};

SwayDesktop* UnderSway::desktop = nullptr;
platform::WindowControlScope* UnderSway::scope = nullptr;
EventWatch* UnderSway::watch = nullptr;

TEST_F(UnderSway, ListsNativeWindowsByTitleWithoutAProgram) {
  ASSERT_EQ(platform::window_control_backend(), platform::Backend::Wlroots);
  ASSERT_TRUE(watch->subscribed());
  open_listed("wlroots 列出 一", "com.example.listed-one");
  open_listed("wlroots listed two", "com.example.listed-two");

  auto windows = commands::list_windows(Args(Json::object()));
  ASSERT_TRUE(windows) << windows.error();
  // Counted because the loop's checks would pass unnoticed if neither window were in the list.
  int seen = 0;
  for (const auto& window : *windows) {
    if (window["title"] != "wlroots 列出 一" && window["title"] != "wlroots listed two") continue;
    ++seen;
    // The protocol names no process.
    EXPECT_EQ(window["process_id"], 0);
    EXPECT_EQ(window["program_path"], "");
    EXPECT_EQ(window["is_topmost"], false);
  }
  EXPECT_EQ(seen, 2);
  // Ids hold between listings, so the page's rows keep their windows.
  EXPECT_EQ(listed("wlroots listed two")->id, listed("wlroots listed two")->id);
  EXPECT_NE(listed("wlroots 列出 一")->id, listed("wlroots listed two")->id);

  auto control = platform::open_window_control();
  ASSERT_TRUE(control) << control.error();
  const auto id = platform::parse_window_id(listed("wlroots listed two")->id);
  ASSERT_TRUE(id);
  auto window_class = (*control)->read_window_class(*id);
  ASSERT_TRUE(window_class);
  // The Wayland app id given to open_window comes back in the place of a window class.
  EXPECT_EQ(window_class->class_name, "com.example.listed-two");
  auto facts = (*control)->read_desktop_facts();
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->window_manager, "sway");
  // What the page is told: native windows are listed (no XWayland-only notice), nothing can be
  // minimised, and shortcuts still fire only while an X11 window has the focus.
  state::WindowState state;
  auto told = commands::desktop_facts(shell::Args(shell::Json::object()), state);
  ASSERT_TRUE(told) << told.error();
  EXPECT_EQ((*told)["wayland"], false);
  EXPECT_EQ((*told)["window_manager"]["iconify"], false);
  EXPECT_EQ((*told)["shortcuts"]["where"], "x11_focus");
  desktop->close_window("wlroots 列出 一");
  desktop->close_window("wlroots listed two");
}

TEST_F(UnderSway, ActivationIsWhatSwayFocuses) {
  const auto first = open_listed("wlroots first", "com.example.first");
  open_listed("wlroots second", "com.example.second");
  // sway focuses a new window; the first is behind it now.
  ASSERT_TRUE(watch->await([&] { return desktop->focused_title() == "wlroots second"; })) << desktop->log_tail();

  auto control = platform::open_window_control();
  ASSERT_TRUE(control) << control.error();
  const auto id = platform::parse_window_id(first.id);
  ASSERT_TRUE(id);
  // Establishes that the window is not active beforehand, so the checks after the call prove a
  // change.
  EXPECT_NE((*control)->active_window(), *id);
  auto activated = (*control)->activate_window(*id, platform::kCurrentTime);
  ASSERT_TRUE(activated) << activated.error() << "\n" << desktop->log_tail();
  // The toplevel's state says activated, and sway's tree agrees.
  EXPECT_EQ((*control)->active_window(), *id);
  // Read once, without await: activate_window may report success only when the focus has already
  // moved.
  EXPECT_EQ(desktop->focused_title(), "wlroots first");

  desktop->close_window("wlroots first");
  desktop->close_window("wlroots second");
}

TEST_F(UnderSway, EventsFollowAWindowOpeningAndClosing) {
  const auto before_open = watch->count();
  open_listed("wlroots comes and goes", "com.example.comes");
  const auto before_close = watch->count();
  // The window cannot be listed before it opens, so the wait inside open_listed needs at least one
  // event to succeed.
  EXPECT_GT(before_close, before_open);

  desktop->close_window("wlroots comes and goes");
  ASSERT_TRUE(watch->await([&] { return !listed("wlroots comes and goes"); })) << desktop->log_tail();
  EXPECT_GT(watch->count(), before_close);
}

TEST_F(UnderSway, WhatTheProtocolCannotDoIsRefusedInWords) {
  const auto window = open_listed("wlroots stays", "com.example.stays");
  state::WindowState state;
  // The commands are stored as functions so that each runs inside the loop, under its own trace.
  // They capture one shared state, which the end of the test checks for leftovers.
  struct Case {
    const char* what;
    std::function<shell::CommandResult()> command;
    std::string refusal;
  };
  // The program path matches no real window here, since this backend reports empty paths; the
  // refusal must therefore come before any search that would find nothing and succeed.
  const std::vector<Case> cases{
      {"hide_window", [&] { return commands::hide_window(Args(Json{{"id", window.id}}), state); },
       std::string(platform::wlroots::kWlrootsNoMinimiseText)},
      {"hide_program_windows",
       [&] { return commands::hide_program_windows(Args(Json{{"programPath", "/usr/bin/anything"}}), state); },
       std::string(platform::wlroots::kWlrootsNoMinimiseText)},
      {"set_window_topmost",
       [&] { return commands::set_window_topmost(Args(Json{{"id", window.id}, {"topmost", true}}), state); },
       std::string(platform::wlroots::kWlrootsNoAboveText)},
      {"set_window_opacity",
       [&] { return commands::set_window_opacity(Args(Json{{"id", window.id}, {"opacity", 50}}), state); },
       std::string(platform::wlroots::kWlrootsNoOpacityText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = c.command();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.refusal);
  }
  // Nothing was changed: the window is still listed as open, and nothing is kept as hidden.
  EXPECT_TRUE(listed("wlroots stays"));
  // This reads the same state the refused commands were given, so a hide recorded before its
  // refusal would show up here.
  auto hidden = commands::list_hidden_windows(Args(Json::object()), state);
  ASSERT_TRUE(hidden) << hidden.error();
  EXPECT_TRUE(hidden->empty());
  desktop->close_window("wlroots stays");
}

}  // namespace
}  // namespace pavrin_lib
