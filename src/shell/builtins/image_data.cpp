// Image dimension and RGBA length checks, free of overflow for any 64-bit inputs.
#include "shell/builtins/image_data.hpp"

#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

std::expected<void, std::string> check_image_dimensions(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
    return std::unexpected(cat("图片的宽和高必须在 1 到 ", kMaxImageSide, " 像素之间，实际是 ", width, " × ", height, "。"));
  }
  return {};
}

std::expected<void, std::string> check_rgba_size(std::int64_t width, std::int64_t height, std::uint64_t length) {
  if (auto dimensions = check_image_dimensions(width, height); !dimensions) return dimensions;
  // Both sides are at most 2^13, so the product fits easily.
  std::uint64_t expected = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
  if (length != expected) {
    return std::unexpected(cat(width, " × ", height, " 图片的 RGBA 数据应为 ", expected, " 字节，实际是 ", length, " 字节。"));
  }
  return {};
}

}  // namespace pavrin_lib::shell
