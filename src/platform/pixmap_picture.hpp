// WM_HINTS icon pixmaps as pictures: the hints' fields and the server's pixel layouts, kept free of the X server.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/window_details.hpp"

namespace pavrin_lib::platform {

// The icon fields of WM_HINTS; 0 stands for no mask.
struct IconHints {
  std::uint32_t pixmap = 0;
  std::uint32_t mask = 0;
  bool operator==(const IconHints&) const = default;
};

// WM_HINTS items, flags first; none when they name no icon pixmap.
std::optional<IconHints> parse_icon_hints(std::span<const std::uint32_t> items);

// How the server lays out the pixels GetImage hands back in Z format (from the connection setup and
// the screen's visual of the image's depth).
struct PixelFormat {
  bool msb_first_bytes = false;  // image byte order
  bool msb_first_bits = false;   // bit order of one-bit images
  std::uint8_t bitmap_unit = 32;  // scanline unit of one-bit images, in bits
  std::uint32_t red_mask = 0xFF0000;
  std::uint32_t green_mask = 0x00FF00;
  std::uint32_t blue_mask = 0x0000FF;
};

// One image as GetImage returns it: the rows padded as the server pads them.
struct PixmapImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t depth = 0;
  std::uint8_t bits_per_pixel = 0;
  std::span<const std::uint8_t> data;
};

// A one-bit image draws black on white, as task lists draw such icons; a deeper one its own colours.
// Where the one-bit mask is clear, or beyond its edges, the picture is transparent. None when the
// data does not hold the announced pixels or their layout is one no server uses.
std::optional<WindowIcon> pixmap_picture(const PixmapImage& image, const PixmapImage* mask, const PixelFormat& format);

}  // namespace pavrin_lib::platform
