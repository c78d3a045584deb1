// fork/exec with the child tied to the parent's life, so a crashed test leaves no server behind.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pavrin_test {

namespace {

// Runs in the forked child and never returns: either execvp replaces the process, or errno goes to
// the parent through exec_error_fd. _exit then skips the exit handlers and stdio buffers copied
// from the parent, which would otherwise run or flush twice.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const SpawnOptions& options, int stdin_read,
                             int exec_error_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that takes its signals through a signalfd blocks them; the program must not inherit
  // that, or a SIGTERM meant to end it would wait unseen.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // dup2 leaves close-on-exec off on the copy, so the pipe survives exec as standard input while
  // its O_CLOEXEC originals close.
  if (stdin_read >= 0) dup2(stdin_read, STDIN_FILENO);
  if (!options.keep_output) {
    const int null_fd = open("/dev/null", O_RDWR);
    if (stdin_read < 0) dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  // Comes after the /dev/null redirection so that an explicit descriptor wins over it.
  if (options.stdout_fd >= 0) dup2(options.stdout_fd, STDOUT_FILENO);
  if (options.stderr_fd >= 0) dup2(options.stderr_fd, STDERR_FILENO);
  if (options.inherit_fd >= 0) fcntl(options.inherit_fd, F_SETFD, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  const int error = errno;
  (void)!write(exec_error_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) throw std::runtime_error("nothing to start");
  int stdin_pipe[2] = {-1, -1};
  if (options.stdin_pipe && pipe2(stdin_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Reports a failed exec back to the parent; closes by itself when exec succeeds.
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_ = fork();
  if (pid_ == 0) exec_child(argv, options, stdin_pipe[0], exec_pipe[1]);
  // The parent must drop its own write end before reading: while it stayed open, a successful exec
  // would never show as end of file and the read would hang.
  close(exec_pipe[1]);
  if (stdin_pipe[0] >= 0) close(stdin_pipe[0]);
  stdin_fd_ = stdin_pipe[1];
  if (pid_ < 0) {
    close(exec_pipe[0]);
    throw std::runtime_error("fork failed");
  }
  int exec_error = 0;
  // Blocks until the child has got past exec: 0 bytes means the program started, a whole int is
  // the errno of the failed execvp.
  const ssize_t n = read(exec_pipe[0], &exec_error, sizeof exec_error);
  close(exec_pipe[0]);
  if (n == sizeof exec_error) {
    // A constructor that throws gets no destructor call, so the failed child is reaped and the
    // input pipe closed here.
    terminate();
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(exec_error));
  }
}

// The source is left at -1 for both, so its destructor neither signals nor closes what moved.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), stdin_fd_(std::exchange(other.stdin_fd_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    terminate();
    pid_ = std::exchange(other.pid_, -1);
    stdin_fd_ = std::exchange(other.stdin_fd_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() { terminate(); }

// Waits without a limit, so a child that ignores SIGTERM blocks the caller. Resetting pid_ makes a
// second call return -1 instead of signalling a number the system may have reused.
int ChildProcess::terminate() noexcept {
  if (stdin_fd_ >= 0) close(std::exchange(stdin_fd_, -1));
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

// Only a poll result of 0, the grace running out, leads to SIGKILL. The closing terminate() reaps
// the child; its repeated SIGTERM cannot reach a stranger, since an unreaped pid is not reused.
// Without a pidfd the wait has no limit.
int ChildProcess::terminate(std::chrono::milliseconds grace) noexcept {
  if (pid_ <= 0) return terminate();
  // A descriptor that becomes readable when the process ends: its end is awaited, not polled for.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (ended >= 0) {
    kill(pid_, SIGTERM);
    pollfd fd{ended, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(grace.count())) == 0) kill(pid_, SIGKILL);
    close(ended);
  }
  return terminate();
}

// The input pipe closes only after the wait, so the child meets the signal and not an end of file
// that might start its orderly exit.
int ChildProcess::signal_and_wait(int signal) noexcept {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (stdin_fd_ >= 0) close(std::exchange(stdin_fd_, -1));
  return status;
}

// Sends no signal, so it returns only if the child ends by itself.
int ChildProcess::close_input_and_wait() noexcept {
  if (stdin_fd_ >= 0) close(std::exchange(stdin_fd_, -1));
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

void wait_for_end_of_input() {
  char buffer[256];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    // Data is discarded and an interrupted read retried; any other error counts as the end.
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

}  // namespace pavrin_test
