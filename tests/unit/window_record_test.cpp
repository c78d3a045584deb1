// The JSON form of a window record keeps its keys in order; the registry hands out what it held.
#include <gtest/gtest.h>

#include <system_error>

#include "platform/window_info.hpp"
#include "state/window_registry.hpp"

namespace pavrin_lib::platform {
namespace {

using state::GuardedMap;
using state::HiddenWindowsMap;
using state::SavedOpacityMap;
using state::WindowState;

TEST(WindowInfoJson, KeysInOrderWithTheirTypes) {
  const WindowInfo info{"A1B2", "终端 \"x\"", 4242, "/usr/bin/xterm", true, 2, "文档"};
  EXPECT_EQ(to_json(info).dump(),
            R"({"id":"A1B2","title":"终端 \"x\"","process_id":4242,"program_path":"/usr/bin/xterm","is_topmost":true,)"
            R"("desktop":2,"desktop_name":"文档"})");
  // On every workspace, or the window manager does not say.
  const WindowInfo nowhere{"1", "t", 0, "", false};
  EXPECT_EQ(to_json(nowhere).dump(),
            R"({"id":"1","title":"t","process_id":0,"program_path":"","is_topmost":false,"desktop":null,"desktop_name":null})");
}

TEST(WindowState, TakeAllEmptiesTheMapAndReturnsItsEntries) {
  WindowState state;
  {
    auto opacity = state.saved_opacity.lock();
    ASSERT_TRUE(opacity.has_value());
    (**opacity)[0x400001] = std::nullopt;
    (**opacity)[0x400002] = 0x7FFFFFFFu;
  }
  {
    auto opacity = state.saved_opacity.lock();
    ASSERT_TRUE(opacity.has_value());
    const SavedOpacityMap taken = opacity->take_all();
    EXPECT_EQ(taken, (SavedOpacityMap{{0x400001, std::nullopt}, {0x400002, 0x7FFFFFFFu}}));
    EXPECT_TRUE((*opacity)->empty());
  }
  auto again = state.saved_opacity.lock();
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE((*again)->empty());
}

// A lock that reports failure the way std::mutex does, by throwing std::system_error.
struct RefusingMutex {
  void lock() { throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur)); }
  void unlock() {}
};

TEST(WindowState, AFailingLockGivesTheTextAndNoAccess) {
  GuardedMap<HiddenWindowsMap, RefusingMutex> hidden;
  const auto locked = hidden.lock();
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error(), "窗口状态锁不可用");
}

}  // namespace
}  // namespace pavrin_lib::platform
