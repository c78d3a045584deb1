// The desktop watcher on a bare X server, where nothing but the test changes anything: each
// property that changes what the page lists, on the root or on a listed client, reaches the
// listener on its own (the workspace switched to, and a client moved to another workspace, among them).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/desktop_watch/desktop_watcher.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::shell {
namespace {

using namespace std::chrono_literals;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;

// Counts the listener's calls, which come on the watcher's thread.
class Heard {
 public:
  DesktopWatcher::Listener listener() {
    return [this](std::uint64_t) {
      std::lock_guard lock(mutex_);
      ++calls_;
      changed_.notify_all();
    };
  }
  std::uint64_t calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool more_than(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return calls_ > seen; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t calls_ = 0;
};

TEST(DesktopWatcher, EachChangeThatAltersTheListsIsHeard) {
  FixtureDisplay x;
  WindowDescription description;
  description.net_wm_name = "listed client";
  const auto client = x.create_window(description);
  x.set_client_lists(std::vector<xcb_window_t>{client}, std::nullopt);
  x.set_u32_property(x.root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {0});

  Heard heard;
  auto watcher = DesktopWatcher::start(heard.listener());
  ASSERT_TRUE(watcher.has_value()) << watcher.error();
  // The watcher asks for the client's events on its own connection; once a change of the client
  // is heard, that request has been carried out. Until then each try is sent again.
  std::uint32_t tries = 0;
  do {
    ASSERT_LT(tries, 50u) << "the watcher never heard the listed client";
    x.set_bytes_property(client, "_NET_WM_NAME", x.atom("UTF8_STRING"), "try " + std::to_string(++tries));
    x.sync();
  } while (!heard.more_than(0, 200ms));
  // A try sent again because the first was heard late may be heard too: all are in before the checks.
  if (tries > 1) {
    while (heard.more_than(heard.calls(), 200ms)) {
    }
  }

  const std::uint32_t cardinal = XCB_ATOM_CARDINAL;
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Change> changes{
      {"the workspace switched to", [&] { x.set_u32_property(x.root(), "_NET_CURRENT_DESKTOP", cardinal, {2}); }},
      {"the number of workspaces", [&] { x.set_u32_property(x.root(), "_NET_NUMBER_OF_DESKTOPS", cardinal, {4}); }},
      {"the workspaces' names", [&] { x.set_bytes_property(x.root(), "_NET_DESKTOP_NAMES", x.atom("UTF8_STRING"), std::string("Mail\0Web\0", 9)); }},
      {"a client moved to another workspace", [&] { x.set_u32_property(client, "_NET_WM_DESKTOP", cardinal, {3}); }},
      {"a client's ICCCM state", [&] { x.set_u32_property(client, "WM_STATE", x.atom("WM_STATE"), {3, 0}); }},
      {"a client's title", [&] { x.set_bytes_property(client, "_NET_WM_NAME", x.atom("UTF8_STRING"), "renamed"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // The previous change's run must be over, or this one could be folded into it unheard.
    const auto seen = heard.calls();
    change.make();
    x.sync();
    // One call once the change has stayed alone for a moment, which also ends its run.
    EXPECT_TRUE(heard.more_than(seen, 5s));
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
