// Opacity percentages scaled to the 32-bit property range, rounded half up.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window_control.hpp"

namespace pavrin_lib::platform {
namespace {

TEST(OpacityValue, KnownPoints) {
  EXPECT_EQ(opacity_value(0), 0u);
  EXPECT_EQ(opacity_value(1), 42949673u);
  EXPECT_EQ(opacity_value(50), 2147483648u);
  EXPECT_EQ(opacity_value(99), 4252017622u);
  EXPECT_EQ(opacity_value(100), 4294967295u);
}

TEST(OpacityValue, EveryPercentIsTheNearestValueHalvesUp) {
  for (std::uint64_t percent = 0; percent <= 100; ++percent) {
    const std::uint64_t exact_times_100 = percent * 0xFFFFFFFFull;
    const std::uint64_t value = opacity_value(static_cast<std::uint32_t>(percent));
    // |value × 100 − exact × 100| ≤ 50, with 50 exactly only rounding upwards.
    const std::int64_t diff = static_cast<std::int64_t>(value * 100) - static_cast<std::int64_t>(exact_times_100);
    EXPECT_GT(diff, -50) << percent;
    EXPECT_LE(diff, 50) << percent;
  }
}

}  // namespace
}  // namespace pavrin_lib::platform
