// Lists through the platform layer, as the list_windows command does.
#include "support/listed_windows.hpp"

#include <gtest/gtest.h>

#include "platform/window_control.hpp"

namespace pavrin_test {

std::map<std::string, pavrin_lib::platform::WindowInfo> listed_windows_by_id() {
  auto windows = pavrin_lib::platform::list_client_windows();
  EXPECT_TRUE(windows.has_value()) << windows.error();
  std::map<std::string, pavrin_lib::platform::WindowInfo> out;
  if (windows) {
    for (const auto& w : *windows) out.emplace(w.id, w);
  }
  return out;
}

}  // namespace pavrin_test
