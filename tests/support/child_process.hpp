// Processes a test starts (X server, window manager, stand-in programs), ended when their owner goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace pavrin_test {

struct SpawnOptions {
  // The child's standard input is a pipe held open by the parent until the child is ended.
  bool stdin_pipe = false;
  // A descriptor the child inherits under the same number (e.g. Xvfb's -displayfd); -1 for none.
  int inherit_fd = -1;
  // Standard output and error go to /dev/null unless this is set.
  bool keep_output = false;
  // Standard output goes to this descriptor instead (e.g. the write end of a pipe); -1 for none.
  int stdout_fd = -1;
  // Standard error likewise (e.g. a log file); -1 for none.
  int stderr_fd = -1;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts argv[0] (looked up on PATH); the child is killed too if the parent dies first.
  // Throws std::runtime_error when the program cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const noexcept { return pid_; }
  bool running() const noexcept { return pid_ > 0; }

  // SIGTERM, then waits for the process; returns its wait status (or -1 when nothing ran).
  int terminate() noexcept;
  // The same, but a process still running after `grace` is killed (SIGKILL) instead of waited for.
  int terminate(std::chrono::milliseconds grace) noexcept;
  // Closes the child's standard input pipe (end of file for the child) and waits for it to end by itself.
  int close_input_and_wait() noexcept;
  // Sends the signal (SIGKILL: no clean-up at all) and waits for the process; returns its wait status.
  int signal_and_wait(int signal) noexcept;
  // The write end of the stdin pipe; -1 without one.
  int input() const noexcept { return stdin_fd_; }

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
};

// The child's side of stdin_pipe, for the stand-in programs: returns when the parent closes its end
// (or ends), which is how the parent tells them to undo what they did and exit.
void wait_for_end_of_input();

}  // namespace pavrin_test
