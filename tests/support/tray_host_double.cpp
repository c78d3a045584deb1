// The session bus and tray host double that tray tests start for themselves.
#include "support/tray_host_double.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace pavrin_test {

namespace {

// Reads the child's first line of output ("" at end of file).
std::string first_line(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Starts the program with its standard output on a pipe; returns the pipe's read end.
int start_with_output(ChildProcess& child, const std::vector<std::string>& argv) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  child = ChildProcess(argv, {.stdout_fd = out[1]});
  close(out[1]);
  return out[0];
}

}  // namespace

std::string status_notifier_watcher_script() {
  return std::string(PAVRIN_TEST_SUPPORT_DIR) + "/status_notifier_watcher.py";
}

int run_tray_host_client(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/python3", status_notifier_watcher_script()};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess client(argv, {.stdin_pipe = true, .keep_output = true});
  int status = client.close_input_and_wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivateSessionBus::PrivateSessionBus() {
  int output = start_with_output(bus_, {"dbus-daemon", "--session", "--nofork", "--print-address=1"});
  setenv("DBUS_SESSION_BUS_ADDRESS", first_line(output).c_str(), 1);
  close(output);
}

TrayHostDouble::TrayHostDouble() {
  output_ = start_with_output(host_, {"/usr/bin/python3", status_notifier_watcher_script(), "serve"});
  std::string ready = first_line(output_);
  if (ready != "ready") {
    close(output_);
    throw std::runtime_error("the tray host double did not start: " + ready);
  }
}

TrayHostDouble::~TrayHostDouble() { stop(); }

void TrayHostDouble::stop() {
  host_.terminate();
  if (output_ >= 0) close(output_);
  output_ = -1;
}

}  // namespace pavrin_test
