// Runs pavrin-fixture-window and reads its window ids from a pipe with a deadline.
#include "support/fixture_windows.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace pavrin_test {

// Starts the helper program found beside the running test binary and collects the window ids it
// prints, one a line, through a pipe. The constructor returns only when all expected lines are
// there and throws otherwise. The child's standard input stays open meanwhile; close() ends it and
// waits for the program to exit.
std::string fixture_window_program() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pavrin-fixture-window").string();
}

FixtureWindows::FixtureWindows(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) {
  std::size_t expected = 1;
  // One line more than there are --window arguments: two of them make three expected lines.
  for (const auto& argument : arguments) expected += argument == "--window" ? 1 : 0;

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv{fixture_window_program()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  try {
    process_ = ChildProcess(argv, SpawnOptions{.stdin_pipe = true, .stdout_fd = out[1]});
  } catch (...) {
    ::close(out[0]);
    ::close(out[1]);
    throw;
  }
  ::close(out[1]);

  // One deadline covers all reads together, so slow output cannot stretch the wait line by line.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  std::size_t lines = 0;
  while (lines < expected) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    // End of file before the last line means the program has closed its output; that shows only
    // because the parent closed its own write end above.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  ::close(out[0]);
  if (lines < expected) throw std::runtime_error("pavrin-fixture-window did not print its window ids");
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    ids_.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

int FixtureWindows::close() { return process_.close_input_and_wait(); }

}  // namespace pavrin_test
