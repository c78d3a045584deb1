// RGBA image checks: dimension bounds and data length, without overflow.
#include "shell/builtins/image_data.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pavrin_lib::shell {
namespace {

// Runs check_rgba_size over sizes and byte counts: a row passes only when both sides lie between 1
// and kMaxImageSide and the length is exactly width × height × 4. The second test fixes the
// wording of its error and of the one from check_image_dimensions.
TEST(ImageData, RgbaLengthMustMatchTheDimensions) {
  struct Case {
    std::int64_t width, height;
    std::uint64_t length;
    bool ok;
  };
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
  // In the first wrapping row, 2^32 × 2^30 × 4 is 2^64, which is 0 in 64 bits and would equal the
  // claimed length of 0.
  const Case cases[] = {
      {1, 1, 4, true},
      {32, 32, 4096, true},
      {3, 5, 60, true},
      {kMaxImageSide, kMaxImageSide, std::uint64_t(kMaxImageSide) * kMaxImageSide * 4, true},
      {1, 1, 3, false},
      {1, 1, 5, false},
      {32, 32, 4095, false},
      {2, 2, 0, false},
      {0, 0, 0, false},
      {0, 5, 0, false},
      {-1, -1, 4, false},
      {kMaxImageSide + 1, 1, std::uint64_t(kMaxImageSide + 1) * 4, false},
      // Products that wrap around in 64 bits must not pass as small.
      {std::int64_t(1) << 32, std::int64_t(1) << 30, 0, false},
      {i64max, i64max, u64max, false},
      {i64max, 1, 4, false},
  };
  for (const auto& c : cases) {
    auto checked = check_rgba_size(c.width, c.height, c.length);
    EXPECT_EQ(checked.has_value(), c.ok) << c.width << "x" << c.height << " with " << c.length;
  }
}

TEST(ImageData, ErrorsSayWhatWasExpected) {
  EXPECT_EQ(check_rgba_size(2, 3, 20).error(), "2 × 3 图片的 RGBA 数据应为 24 字节，实际是 20 字节。");
  // The limit is written out in this text, so changing it means changing the message here.
  EXPECT_EQ(check_image_dimensions(0, 7).error(), "图片的宽和高必须在 1 到 8192 像素之间，实际是 0 × 7。");
}

}  // namespace
}  // namespace pavrin_lib::shell
