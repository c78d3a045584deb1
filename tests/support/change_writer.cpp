// Starts pavrin-change-writer beside the test program and reads its answers with a time limit.
#include "support/change_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <stdexcept>

namespace pavrin_test {

namespace fs = std::filesystem;

// The writer's stdout becomes the write end of a pipe and out_ keeps the read end: requests go out
// through process_.input(), answers come back through line(). Construction ends only after the
// first line has arrived, so the journal path is known before any request.
ChangeWriter::ChangeWriter(const fs::path& base, const std::string& folder) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const auto program = fs::read_symlink("/proc/self/exe").parent_path() / "pavrin-change-writer";
  process_ = ChildProcess({program.string(), base.string(), folder},
                          SpawnOptions{.stdin_pipe = true, .keep_output = true, .stdout_fd = out[1]});
  ::close(out[1]);
  out_ = out[0];
  const auto ready = line();
  if (!ready.starts_with("ready ")) throw std::runtime_error("the writer did not start: " + ready);
  // Skips the six characters of the prefix: "ready /tmp/j" leaves "/tmp/j".
  journal_ = ready.substr(6);
}

ChangeWriter::~ChangeWriter() {
  if (out_ >= 0) ::close(out_);
}

std::string ChangeWriter::ask(const std::string& request) {
  const std::string text = request + "\n";
  // A failed write yields text starting with "error", as a refused request does, so ok() fails on
  // both.
  if (write(process_.input(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "error: write";
  return line();
}

void ChangeWriter::ok(const std::string& request) {
  const auto answer = ask(request);
  ASSERT_TRUE(answer.starts_with("ok")) << request << ": " << answer;
}

bool ChangeWriter::stop_at_journal_write(const std::string& request) {
  const std::string text = "stopped " + request + "\n";
  if (write(process_.input(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  // WNOWAIT below leaves the child's state uncollected, so process_ can still reap it later.
  siginfo_t info{};
  // Either it stops, or it answers and ends (status 3): the wait cannot hang.
  while (waitid(P_PID, static_cast<id_t>(process_.pid()), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return false;
  }
  if (info.si_code != CLD_STOPPED) ADD_FAILURE() << request << " went past its stop point: " << line();
  // After true the writer stays stopped. SIGTERM would remain pending until it is continued,
  // whereas the SIGKILL of kill_hard() ends it at once.
  return info.si_code == CLD_STOPPED;
}

std::string ChangeWriter::line() {
  // Fixed once for the whole line, so an answer arriving in pieces does not extend the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string text = buffer_.substr(0, end);
      // Bytes after the newline stay in buffer_ for the next call.
      buffer_.erase(0, end + 1);
      return text;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{out_, POLLIN, 0};
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return "error: no answer";
    char chunk[512];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return "error: the writer ended";
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace pavrin_test
