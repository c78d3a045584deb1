// Starts Xvfb, a session bus that activates nothing, and a window manager, each waited for by what
// it tells (the bus its address, the window manager a managed probe window), never by a clock; and
// ends all of it, what its programs left running included.
#include "support/private_desktop.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/desktop_processes.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_test {

namespace fs = std::filesystem;

namespace {

fs::path private_folder() {
  std::string pattern = (fs::temp_directory_path() / "pavrin-desktop-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a private folder");
  return pattern;
}

}  // namespace

PrivateDesktop::PrivateDesktop(const WindowManagerStart& start, std::chrono::milliseconds patience)
    : folder_(private_folder()), server_(std::in_place, XServerOptions{.screen = start.screen}) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (const char* sub : {"home", "config", "data", "cache", "runtime"}) fs::create_directory(folder_ / sub);
  fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", (folder_ / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  // Settings stay in memory (no dconf service), and no accessibility bus is looked for.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);

  // A bus that starts no services, so nothing outlives the desktop.
  const fs::path config = folder_ / "session-bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir="
                        << folder_.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  int address[2];
  if (pipe2(address, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  try {
    bus_ = ChildProcess({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                        SpawnOptions{.stdout_fd = address[1]});
    close(std::exchange(address[1], -1));
    setenv("DBUS_SESSION_BUS_ADDRESS", first_line(address[0], patience, "dbus-daemon").c_str(), 1);
    close(address[0]);
  } catch (...) {
    close(address[0]);
    if (address[1] >= 0) close(address[1]);
    throw;
  }

  for (const auto& [path, content] : start.configuration) {
    const fs::path file = path.starts_with("~/") ? folder_ / "home" / path.substr(2) : folder_ / "config" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }
  // What it says goes to a log, told when it does not come up.
  const fs::path log = folder_ / "window-manager.log";
  const auto fail = [&](const std::string& what) {
    std::ifstream in(log);
    std::string said((std::istreambuf_iterator<char>(in)), {});
    if (said.size() > 2000) said = "…" + said.substr(said.size() - 2000);
    window_manager_.terminate(std::chrono::seconds(5));
    bus_.terminate(std::chrono::seconds(5));
    server_.reset();
    end_left_behind();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw std::runtime_error(start.command.front() + " " + what + "; it said:\n" + said);
  };
  const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  try {
    window_manager_ = ChildProcess(start.command, SpawnOptions{.stdout_fd = log_fd, .stderr_fd = log_fd});
  } catch (const std::exception& e) {
    if (log_fd >= 0) close(log_fd);
    fail(e.what());
  }
  if (log_fd >= 0) close(log_fd);
  const auto within = " within " + std::to_string(patience.count()) + " ms";
  FixtureDisplay display;
  // Managing windows, and its check window naming itself and the window manager, as EWMH readers
  // expect (some write the name last).
  const auto check_named = [&] {
    const auto on_root = display.read_u32_property(display.root(), "_NET_SUPPORTING_WM_CHECK");
    if (!on_root || on_root->empty()) return false;
    display.follow(on_root->front());
    return display.read_u32_property(on_root->front(), "_NET_SUPPORTING_WM_CHECK") == on_root &&
           !display.read_bytes_property(on_root->front(), "_NET_WM_NAME").value_or("").empty();
  };
  if (!display.wait_for_window_manager(patience)) fail("did not manage windows on a headless X server" + within);
  if (!display.wait_until(check_named, patience)) fail("did not name itself on its check window" + within);
}

PrivateDesktop::~PrivateDesktop() {
  while (!programs_.empty()) {
    programs_.back().terminate(std::chrono::seconds(5));
    programs_.pop_back();
  }
  server_.reset();
  window_manager_.terminate(std::chrono::seconds(5));
  bus_.terminate(std::chrono::seconds(5));
  end_left_behind();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ChildProcess& PrivateDesktop::start_program(const std::vector<std::string>& argv) {
  return programs_.emplace_back(argv);
}

}  // namespace pavrin_test
