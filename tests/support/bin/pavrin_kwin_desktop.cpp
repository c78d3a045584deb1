// pavrin-kwin-desktop: a headless KWin desktop (tests/support/kwin_desktop.*) for tests in other languages.
//
// Usage: pavrin-kwin-desktop
//
// Brings the desktop up and prints one JSON line: the environment a program on it needs. Then reads one
// request per line from standard input and answers each with one JSON line:
//   client gtk|qt|weston|xterm CAPTION   starts that client, answers KWin's view of its window once listed
//   await CAPTION                        KWin's view of the window once one with the caption is listed
//   window CAPTION                       KWin's view of the window, or null
//   windows                              KWin's view of every window, an array
//   gone CAPTION                         "ok" once no window has the caption
// A request that fails is answered {"error": TEXT}. End of input, SIGTERM, SIGINT or SIGHUP ends the
// clients, KWin and its bus, and removes the desktop's folder. Should the desktop not come up, the first
// line is {"error": TEXT} and the process ends with status 1.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/kwin_desktop.hpp"

namespace {

using nlohmann::json;
using pavrin_test::KWinClient;
using pavrin_test::KWinDesktop;
using pavrin_test::KWinWindow;

constexpr std::chrono::seconds kPatience{30};

const std::map<std::string, KWinClient, std::less<>> kClients{
    {"gtk", KWinClient::GtkWayland},
    {"qt", KWinClient::QtWayland},
    {"weston", KWinClient::WestonTerminal},
    {"xterm", KWinClient::XtermOnXWayland},
};

// Everything a program needs to be a client of this desktop and to see its bus, as the fixture set it here.
constexpr const char* kEnvironment[] = {
    "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "DISPLAY",        "XDG_RUNTIME_DIR", "HOME",
    "XDG_CONFIG_HOME",          "XDG_DATA_HOME",   "XDG_STATE_HOME", "XDG_CACHE_HOME",  "XDG_SESSION_TYPE",
};

json described(const KWinWindow& w) {
  return {{"uuid", w.uuid},     {"caption", w.caption},       {"resource_class", w.resource_class},
          {"desktop_file", w.desktop_file}, {"pid", w.pid}, {"minimized", w.minimized},
          {"keep_above", w.keep_above}, {"opacity", w.opacity}, {"normal", w.normal},
          {"x11", w.x11}};
}

// Each request's argument is the rest of its line after the name and one space.
using Handler = std::function<json(KWinDesktop&, const std::string&)>;

const std::map<std::string, Handler, std::less<>>& requests() {
  static const std::map<std::string, Handler, std::less<>> table{
      {"client",
       [](KWinDesktop& desktop, const std::string& rest) {
         const auto space = rest.find(' ');
         const auto kind = kClients.find(rest.substr(0, space));
         if (kind == kClients.end() || space == std::string::npos) {
           throw std::runtime_error("client wants gtk, qt, weston or xterm, then a caption");
         }
         return described(desktop.start_client(kind->second, rest.substr(space + 1)));
       }},
      {"await",
       [](KWinDesktop& desktop, const std::string& caption) { return described(desktop.await_window(caption, kPatience)); }},
      {"window",
       [](KWinDesktop& desktop, const std::string& caption) {
         const auto found = desktop.window_by_caption(caption);
         return found ? described(*found) : json(nullptr);
       }},
      {"windows",
       [](KWinDesktop& desktop, const std::string&) {
         json all = json::array();
         for (const auto& w : desktop.windows()) all.push_back(described(w));
         return all;
       }},
      {"gone",
       [](KWinDesktop& desktop, const std::string& caption) {
         desktop.await_gone(caption, kPatience);
         return json("ok");
       }},
  };
  return table;
}

json answer(KWinDesktop& desktop, const std::string& line) {
  const auto space = line.find(' ');
  const auto request = requests().find(line.substr(0, space));
  if (request == requests().end()) return {{"error", "unknown request: " + line}};
  try {
    return request->second(desktop, space == std::string::npos ? std::string() : line.substr(space + 1));
  } catch (const std::exception& e) {
    return {{"error", e.what()}};
  }
}

// False once the reader went away: nobody is left to answer.
bool say(const json& value) {
  const std::string text = value.dump() + "\n";
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// The signals that end the desktop arrive through a descriptor, so that a stop is one more thing the
// loop reads and the desktop's destructor runs.
class EndingSignals {
 public:
  EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("signalfd failed");
  }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
  ~EndingSignals() { close(fd_); }
  int fd() const noexcept { return fd_; }

 private:
  int fd_ = -1;
};

// The next line of standard input, or nullopt at its end or when a signal asks to stop.
class Lines {
 public:
  explicit Lines(const EndingSignals& signals) : signals_(signals) {}

  std::optional<std::string> next() {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      if (ended_) return std::nullopt;
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) return std::nullopt;
      char chunk[1024];
      const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || (fds[0].revents & (POLLHUP | POLLERR))) {
        // A last line without its newline still counts.
        ended_ = true;
        if (!buffer_.empty()) buffer_ += '\n';
      }
    }
  }

 private:
  const EndingSignals& signals_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const EndingSignals signals;
  std::optional<KWinDesktop> desktop;
  try {
    desktop.emplace();
  } catch (const std::exception& e) {
    say({{"error", e.what()}});
    return 1;
  }
  json environment = json::object();
  for (const char* name : kEnvironment) {
    if (const char* value = std::getenv(name)) environment[name] = value;
  }
  if (!say(environment)) return 0;
  Lines lines(signals);
  while (const auto line = lines.next()) {
    if (line->empty()) continue;
    if (!say(answer(*desktop, *line))) break;
  }
  return 0;
}
