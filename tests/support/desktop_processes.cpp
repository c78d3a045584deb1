// Reading a starting program's first line, and ending what a desktop's programs left running.
#include "support/desktop_processes.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pavrin_test {

namespace fs = std::filesystem;

// Reads in chunks, so whatever arrives together with the first line is consumed and dropped:
// "42\nmore" in one read returns "42". The deadline is fixed once, so output trickling in without
// a newline cannot extend it.
std::string first_line(int fd, std::chrono::milliseconds timeout, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error(what + " said nothing in time");
    pollfd pfd{fd, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the deadline check, which decides.
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error(what + " ended before saying anything");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

// Picks processes by parent pid alone, so children still held by a ChildProcess must be ended
// before this call.
void end_left_behind() {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid …, where comm may hold spaces and parentheses.
    const auto close = line.rfind(')');
    // A process that ended since the listing leaves an empty line and is skipped.
    if (close == std::string::npos) continue;
    // For "812 (a) b) S 640" the last parenthesis leaves " S 640", giving parent 640.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != getpid()) continue;
    const pid_t child = static_cast<pid_t>(std::stol(name));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace pavrin_test
