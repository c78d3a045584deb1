// A private Xvfb (and optionally openbox) for one test program, reachable through $DISPLAY.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_test {

struct XServerOptions {
  bool window_manager = false;  // start openbox and wait until it has taken the screen
  std::string screen = "1024x768x24";
  // A display number of the test's choosing, e.g. one an earlier server had; none: the first free one.
  std::optional<int> display_number = std::nullopt;
};

class XServer {
 public:
  // Starts Xvfb on a display number of its own choosing (-displayfd) or the one asked for, and sets
  // DISPLAY to it.
  // Throws std::runtime_error when the server or the window manager does not come up.
  explicit XServer(const XServerOptions& options = {});
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // Ends the window manager, then the server.
  ~XServer();

  const std::string& display() const noexcept { return display_; }

 private:
  ChildProcess xvfb_;
  // The client that waited for the window manager, kept connected so that no later client takes its
  // place in the server's table by a race (a client's place decides its window ids).
  std::unique_ptr<FixtureDisplay> first_client_;
  ChildProcess window_manager_;
  std::string display_;
};

// Registers with gtest so every test of the program runs against one server.
class XServerEnvironment : public testing::Environment {
 public:
  explicit XServerEnvironment(XServerOptions options = {}) : options_(options) {}
  void SetUp() override;
  void TearDown() override;

 private:
  XServerOptions options_;
  std::unique_ptr<XServer> server_;
};

}  // namespace pavrin_test
