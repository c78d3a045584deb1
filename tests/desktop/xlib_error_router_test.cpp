// Xlib's one error handler shared by our connections: each gets its own errors, the toolkit keeps its.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <vector>

#include "shell/xlib/xlib_error_router.hpp"
#include "shell/xlib/xlib_library.hpp"

namespace pavrin_lib {
namespace {

using shell::Xlib;
using shell::XlibErrorRouter;

// What the handler installed before ours (the toolkit's, in the program) was handed.
std::atomic<int> g_foreign_errors{0};
int foreign_handler(Display*, XErrorEvent*) {
  g_foreign_errors.fetch_add(1);
  return 0;
}

class XlibErrorRouterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = Xlib::load();
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    x_ = *loaded;
    // Installed before any route, as GTK's is in the program.
    x_->set_error_handler(&foreign_handler);
  }
  static void TearDownTestSuite() { x_.reset(); }

  void TearDown() override {
    for (Display* display : displays_) {
      XlibErrorRouter::instance().forget(display);
      x_->close_display(display);
    }
  }

  Display* open() {
    auto display = x_->open_session_display();
    EXPECT_TRUE(display.has_value()) << display.error();
    displays_.push_back(display.value_or(nullptr));
    return displays_.back();
  }

  // One BadWindow on `display`: a request about a window id nobody has, then a round trip.
  void fail_on(Display* display) {
    x_->select_input(display, 0x1fffff0, PropertyChangeMask);
    x_->sync(display, False);
  }

  static inline std::shared_ptr<const Xlib> x_;
  std::vector<Display*> displays_;
};

TEST_F(XlibErrorRouterTest, EachConnectionGetsItsOwnErrorsAndOthersReachTheHandlerBefore) {
  Display* shortcuts = open();
  Display* watch = open();
  Display* toolkit = open();
  std::vector<int> shortcut_errors;
  std::atomic<int> watch_errors{0};
  XlibErrorRouter::instance().route(*x_, shortcuts, [&](const XErrorEvent& e) { shortcut_errors.push_back(e.error_code); });
  XlibErrorRouter::instance().route(*x_, watch, [&](const XErrorEvent&) { watch_errors.fetch_add(1); });
  const int foreign_before = g_foreign_errors.load();

  fail_on(shortcuts);
  fail_on(watch);
  fail_on(watch);
  fail_on(toolkit);

  EXPECT_EQ(shortcut_errors, std::vector<int>{BadWindow});
  EXPECT_EQ(watch_errors.load(), 2);
  EXPECT_EQ(g_foreign_errors.load() - foreign_before, 1);

  // Once forgotten, a connection's errors are no longer ours.
  XlibErrorRouter::instance().forget(shortcuts);
  fail_on(shortcuts);
  EXPECT_EQ(shortcut_errors.size(), 1u);
  EXPECT_EQ(g_foreign_errors.load() - foreign_before, 2);
}

TEST_F(XlibErrorRouterTest, AFacilityStartedAgainAfterAnotherDoesNotLoopTheHandlers) {
  // Two facilities that each installed a handler and chained to "the one before" would, started
  // in the order grabber, watcher, grabber, hand a foreign error back and forth for ever.
  Display* first = open();
  Display* second = open();
  Display* toolkit = open();
  std::atomic<int> first_errors{0};
  std::atomic<int> second_errors{0};
  XlibErrorRouter::instance().route(*x_, first, [&](const XErrorEvent&) { first_errors.fetch_add(1); });
  XlibErrorRouter::instance().route(*x_, second, [&](const XErrorEvent&) { second_errors.fetch_add(1); });
  XlibErrorRouter::instance().forget(first);
  XlibErrorRouter::instance().route(*x_, first, [&](const XErrorEvent&) { first_errors.fetch_add(10); });
  const int foreign_before = g_foreign_errors.load();

  fail_on(toolkit);
  fail_on(first);
  fail_on(second);

  EXPECT_EQ(g_foreign_errors.load() - foreign_before, 1);
  EXPECT_EQ(first_errors.load(), 10);
  EXPECT_EQ(second_errors.load(), 1);
}

}  // namespace
}  // namespace pavrin_lib
