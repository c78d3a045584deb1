// Starts Xvfb with -displayfd and openbox, and waits on the server itself (never on a clock) until ready.
#include "support/x_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/fixture_display.hpp"

namespace pavrin_test {

namespace {

// Xvfb writes its display number and a newline to the -displayfd descriptor once it accepts clients.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("Xvfb did not report its display in time");
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("Xvfb ended before reporting its display");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

XServer::XServer(const XServerOptions& options) {
  int display_pipe[2];
  if (pipe2(display_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  try {
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-nolisten", "tcp",
                                  "-noreset", "-screen", "0", options.screen};
    if (options.display_number) argv.insert(argv.begin() + 1, ":" + std::to_string(*options.display_number));
    xvfb_ = ChildProcess(argv, SpawnOptions{.inherit_fd = display_pipe[1]});
    close(std::exchange(display_pipe[1], -1));
    display_ = ":" + read_display_number(display_pipe[0], std::chrono::seconds(30));
    close(display_pipe[0]);
  } catch (...) {
    close(display_pipe[0]);
    if (display_pipe[1] >= 0) close(display_pipe[1]);
    throw;
  }
  setenv("DISPLAY", display_.c_str(), 1);

  if (options.window_manager) {
    // Connected before openbox starts and kept, so that clients come in the same order on every server
    // and a test's windows get the same ids on a server started the same way.
    first_client_ = std::make_unique<FixtureDisplay>();
    window_manager_ = ChildProcess({"openbox", "--sm-disable"});
    if (!first_client_->wait_for_window_manager(std::chrono::seconds(30))) {
      throw std::runtime_error("openbox did not take the screen in time");
    }
    first_client_->stop_watching_root();
  }
}

XServer::~XServer() {
  first_client_.reset();
  window_manager_.terminate();
  xvfb_.terminate();
}

void XServerEnvironment::SetUp() {
  try {
    server_ = std::make_unique<XServer>(options_);
  } catch (const std::exception& e) {
    FAIL() << "X server for the tests: " << e.what();
  }
}

void XServerEnvironment::TearDown() { server_.reset(); }

}  // namespace pavrin_test
