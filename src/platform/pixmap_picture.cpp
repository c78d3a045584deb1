// Turns the pixels of WM_HINTS icon pixmaps into the same pictures _NET_WM_ICON gives.
#include "platform/pixmap_picture.hpp"

#include <bit>

namespace pavrin_lib::platform {

namespace {

// Bits are tested in the flags word, item 0 of the property; the two item numbers are indexes into
// the same array of 32-bit items.
constexpr std::uint32_t kIconPixmapHint = 1u << 2;
constexpr std::uint32_t kIconMaskHint = 1u << 5;
constexpr std::size_t kIconPixmapItem = 3;
constexpr std::size_t kIconMaskItem = 7;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The bytes of each row, when the data holds every row of the announced width.
std::optional<std::size_t> row_stride(const PixmapImage& image) {
  // A zero height would make the division below divide by zero.
  if (image.width == 0 || image.height == 0) return std::nullopt;
  // The padding is taken from the data size, not computed from a padding rule: 8 bytes for 2 rows
  // give a stride of 4, enough for up to 32 one-bit pixels.
  const std::size_t stride = image.data.size() / image.height;
  // Compared in bits and in size_t, so a large width cannot wrap the product.
  if (stride * 8 < std::size_t{image.width} * image.bits_per_pixel) return std::nullopt;
  return stride;
}

// One-bit images come in scanline units whose bytes follow the image byte order and whose bits
// follow the bitmap bit order.
class BitReader {
 public:
  static std::optional<BitReader> of(const PixmapImage& image, const PixelFormat& format) {
    const std::uint32_t unit = format.bitmap_unit;
    if (image.bits_per_pixel != 1 || (unit != 8 && unit != 16 && unit != 32)) return std::nullopt;
    auto stride = row_stride(image);
    // Rows must consist of whole units, because at() may read any byte of the unit that holds x,
    // including the last one of the row.
    if (!stride || *stride % (unit / 8) != 0) return std::nullopt;
    return BitReader(image, format, *stride);
  }

  // Does no bounds check: x and y must lie inside the image that of() accepted.
  bool at(std::uint32_t x, std::uint32_t y) const {
    const std::uint32_t unit = format_.bitmap_unit;
    const std::uint32_t unit_bytes = unit / 8;
    const std::uint32_t in_unit = x % unit;
    // Significance counts from the unit's lowest bit. With 32-bit units, low bits first and high
    // bytes first, x = 10 has significance 10, so it is bit 2 of byte 3 - 10 / 8 = 2.
    const std::uint32_t significance = format_.msb_first_bits ? unit - 1 - in_unit : in_unit;
    const std::uint32_t byte = format_.msb_first_bytes ? unit_bytes - 1 - significance / 8 : significance / 8;
    const std::size_t at = std::size_t{y} * stride_ + std::size_t{x / unit} * unit_bytes + byte;
    return ((image_.data[at] >> (significance % 8)) & 1u) != 0;
  }

 private:
  BitReader(const PixmapImage& image, const PixelFormat& format, std::size_t stride)
      : image_(image), format_(format), stride_(stride) {}
  // Both are references, so the image and the format must outlive the reader.
  const PixmapImage& image_;
  const PixelFormat& format_;
  std::size_t stride_;
};

// A channel of a pixel value, widened or narrowed to eight bits.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
  // An empty mask would leave top at 0, the divisor below.
  if (mask == 0) return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(std::popcount(mask));
  // Shifting by the trailing zeros yields a proper level only when the mask's bits are contiguous.
  const std::uint64_t level = (value & mask) >> std::countr_zero(mask);
  const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
  // Adding half of top rounds to nearest: level 16 under the five-bit mask 0xF800 gives (4080 +
  // 15) / 31 = 132.
  return static_cast<std::uint32_t>((level * 255 + top / 2) / top);
}

std::optional<std::vector<std::uint32_t>> deep_pixels(const PixmapImage& image, const PixelFormat& format) {
  const std::uint32_t bytes = image.bits_per_pixel / 8;
  // Pixels must fill one to four whole bytes, so that each fits the 32-bit value assembled below.
  if (image.bits_per_pixel % 8 != 0 || bytes == 0 || bytes > 4) return std::nullopt;
  auto stride = row_stride(image);
  if (!stride) return std::nullopt;
  std::vector<std::uint32_t> argb;
  argb.reserve(std::size_t{image.width} * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.data.data() + std::size_t{y} * *stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < bytes; ++i) {
        const std::uint32_t shift = 8 * (format.msb_first_bytes ? bytes - 1 - i : i);
        value |= std::uint32_t{row[std::size_t{x} * bytes + i]} << shift;
      }
      // Alpha is forced to opaque; bits outside the three colour masks are ignored.
      argb.push_back(kOpaqueBlack | channel(value, format.red_mask) << 16 | channel(value, format.green_mask) << 8 |
                     channel(value, format.blue_mask));
    }
  }
  return argb;
}

std::optional<std::vector<std::uint32_t>> bitmap_pixels(const PixmapImage& image, const PixelFormat& format) {
  auto bits = BitReader::of(image, format);
  if (!bits) return std::nullopt;
  std::vector<std::uint32_t> argb;
  argb.reserve(std::size_t{image.width} * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) argb.push_back(bits->at(x, y) ? kOpaqueBlack : kOpaqueWhite);
  }
  return argb;
}

}  // namespace

std::optional<IconHints> parse_icon_hints(std::span<const std::uint32_t> items) {
  // All items up to the mask must be present, even when the flags announce no mask.
  if (items.size() <= kIconMaskItem) return std::nullopt;
  const std::uint32_t flags = items[0];
  if ((flags & kIconPixmapHint) == 0 || items[kIconPixmapItem] == 0) return std::nullopt;
  // A mask item whose flag is clear is dropped, whatever it holds.
  return IconHints{items[kIconPixmapItem], (flags & kIconMaskHint) != 0 ? items[kIconMaskItem] : 0};
}

std::optional<WindowIcon> pixmap_picture(const PixmapImage& image, const PixmapImage* mask, const PixelFormat& format) {
  auto argb = image.depth == 1 ? bitmap_pixels(image, format) : deep_pixels(image, format);
  if (!argb) return std::nullopt;
  if (mask != nullptr) {
    // A mask that cannot be read rejects the whole picture instead of showing it unmasked.
    auto bits = BitReader::of(*mask, format);
    if (!bits || mask->depth != 1) return std::nullopt;
    for (std::uint32_t y = 0; y < image.height; ++y) {
      for (std::uint32_t x = 0; x < image.width; ++x) {
        // The bounds tests must come before at(). With a 32-wide mask on a 48-wide image, columns
        // 32 to 47 become transparent.
        const bool shown = x < mask->width && y < mask->height && bits->at(x, y);
        if (!shown) (*argb)[std::size_t{y} * image.width + x] = 0;
      }
    }
  }
  return WindowIcon{image.width, image.height, std::move(*argb)};
}

}  // namespace pavrin_lib::platform
