// WM_HINTS icon pixmaps as pictures: every pixel layout a server may hand back, the mask, and the hints.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pixmap_picture.hpp"

namespace pavrin_lib::platform {
namespace {

constexpr std::uint32_t B = 0xFF000000;  // a set bit of a one-bit image
constexpr std::uint32_t W = 0xFFFFFFFF;  // a clear one
constexpr std::uint32_t T = 0x00000000;  // masked out

// Ten pixels wide, two rows, 32-bit scanline units: row 0 has pixels 0 and 9 set, row 1 pixel 1. The
// bytes are worked out by hand from the protocol's definition of each order.
TEST(PixmapPicture, OneBitImagesInEveryUnitOrder) {
  std::vector<std::uint32_t> expected(20, W);
  expected[0] = expected[9] = expected[11] = B;
  struct Case {
    const char* what;
    bool msb_first_bytes;
    bool msb_first_bits;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"LSB bytes, LSB bits (x86 servers)", false, false, {0x01, 0x02, 0, 0, 0x02, 0, 0, 0}},
      {"MSB bytes, MSB bits", true, true, {0x80, 0x40, 0, 0, 0x40, 0, 0, 0}},
      {"LSB bytes, MSB bits", false, true, {0, 0, 0x40, 0x80, 0, 0, 0, 0x40}},
      {"MSB bytes, LSB bits", true, false, {0, 0, 0x02, 0x01, 0, 0, 0, 0x02}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PixmapImage image{10, 2, 1, 1, c.bytes};
    const PixelFormat format{.msb_first_bytes = c.msb_first_bytes, .msb_first_bits = c.msb_first_bits, .bitmap_unit = 32};
    auto picture = pixmap_picture(image, nullptr, format);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 10u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->argb, expected);
  }
}

TEST(PixmapPicture, DeepImagesThroughTheVisualsMasks) {
  struct Case {
    const char* what;
    std::uint8_t depth;
    std::uint8_t bits_per_pixel;
    bool msb_first_bytes;
    PixelFormat masks;
    std::vector<std::uint8_t> bytes;  // one row of two pixels, padded to 32 bits
    std::vector<std::uint32_t> argb;
  };
  const PixelFormat rgb888{};
  const PixelFormat rgb565{.red_mask = 0xF800, .green_mask = 0x07E0, .blue_mask = 0x001F};
  const PixelFormat bgr888{.red_mask = 0x0000FF, .green_mask = 0x00FF00, .blue_mask = 0xFF0000};
  const Case cases[] = {
      {"depth 24 in 32 bits, LSB first", 24, 32, false, rgb888,
       {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x80, 0x00}, {0xFF123456, 0xFF8000FF}},
      {"depth 24 in 32 bits, MSB first", 24, 32, true, rgb888,
       {0x00, 0x12, 0x34, 0x56, 0x00, 0x80, 0x00, 0xFF}, {0xFF123456, 0xFF8000FF}},
      {"depth 24 packed in 24 bits, MSB first", 24, 24, true, rgb888,
       {0x12, 0x34, 0x56, 0x80, 0x00, 0xFF, 0, 0}, {0xFF123456, 0xFF8000FF}},
      {"depth 16, 5-6-5, widened to eight bits", 16, 16, false, rgb565,
       {0x00, 0xF8, 0x10, 0x84}, {0xFFFF0000, 0xFF848284}},
      {"blue in the low bits of another visual", 24, 32, false, bgr888,
       {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x80, 0x00}, {0xFF563412, 0xFFFF0080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PixelFormat format = c.masks;
    format.msb_first_bytes = c.msb_first_bytes;
    auto picture = pixmap_picture(PixmapImage{2, 1, c.depth, c.bits_per_pixel, c.bytes}, nullptr, format);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->argb, c.argb);
  }
}

TEST(PixmapPicture, TheMaskMakesClearedAndUncoveredPixelsTransparent) {
  // A 3 × 2 red image under a 2 × 2 mask with a diagonal: the third column lies beyond the mask.
  std::vector<std::uint8_t> pixels(3 * 4 * 2, 0);
  for (std::size_t at = 2; at < pixels.size(); at += 4) pixels[at] = 0xFF;
  const std::vector<std::uint8_t> diagonal{0x01, 0, 0, 0, 0x02, 0, 0, 0};
  const PixmapImage image{3, 2, 24, 32, pixels};
  const PixmapImage mask{2, 2, 1, 1, diagonal};
  auto picture = pixmap_picture(image, &mask, PixelFormat{});
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->argb, (std::vector<std::uint32_t>{0xFFFF0000, T, T, T, 0xFFFF0000, T}));
}

TEST(PixmapPicture, DataShortOfTheAnnouncedPixelsIsNoPicture) {
  const std::vector<std::uint8_t> one_row(4, 0xFF);
  struct Case {
    const char* what;
    PixmapImage image;
  };
  const Case cases[] = {
      {"rows missing", {1, 2, 24, 32, std::span(one_row).first(4)}},
      {"a row narrower than the width", {2, 1, 24, 32, one_row}},
      {"no pixels at all", {0, 0, 24, 32, one_row}},
      {"a depth no visual has", {1, 1, 4, 4, one_row}},
      {"a one-bit row that is no whole unit", {8, 1, 1, 1, std::span(one_row).first(2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(pixmap_picture(c.image, nullptr, PixelFormat{}).has_value());
  }
}

TEST(IconHints, OnlyAnIconPixmapMakesAnIcon) {
  // flags, input, initial state, icon pixmap, icon window, x, y, icon mask, window group
  auto hints = [](std::uint32_t flags, std::uint32_t pixmap, std::uint32_t mask) {
    return std::vector<std::uint32_t>{flags, 1, 1, pixmap, 0, 0, 0, mask, 0};
  };
  EXPECT_EQ(parse_icon_hints(hints(0x04 | 0x20, 0x600001, 0x600002)), (IconHints{0x600001, 0x600002}));
  EXPECT_EQ(parse_icon_hints(hints(0x04, 0x600001, 0x600002)), (IconHints{0x600001, 0}));  // mask not flagged
  EXPECT_FALSE(parse_icon_hints(hints(0x20 | 0x01, 0x600001, 0x600002)).has_value());     // pixmap not flagged
  EXPECT_FALSE(parse_icon_hints(hints(0x04, 0, 0)).has_value());
  EXPECT_FALSE(parse_icon_hints(std::vector<std::uint32_t>{0x04, 1, 1, 0x600001}).has_value());  // cut short
}

TEST(DesktopIdFromHint, TheFileNameWithoutItsSuffix) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"org.xfce.mousepad", "org.xfce.mousepad"},
      {"org.kde.konsole.desktop", "org.kde.konsole"},
      {"/usr/share/applications/firefox-esr.desktop", "firefox-esr"},
      {std::string_view("gimp\0junk", 9), "gimp"},
      {"", ""},
      {"  ", ""},
  };
  for (const auto& [hint, id] : cases) EXPECT_EQ(desktop_id_from_hint(hint), id) << hint;
}

}  // namespace
}  // namespace pavrin_lib::platform
