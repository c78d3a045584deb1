// Limits and consistency checks for the RGBA images pages hand to the shell.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace pavrin_lib::shell {

// Images are icons for menus and trays; the limit only keeps a mistaken or hostile size from
// claiming gigabytes.
inline constexpr std::int64_t kMaxImageSide = 8192;

// Both sides from 1 to kMaxImageSide.
std::expected<void, std::string> check_image_dimensions(std::int64_t width, std::int64_t height);

// Dimensions as above and exactly width * height * 4 bytes of data.
std::expected<void, std::string> check_rgba_size(std::int64_t width, std::int64_t height, std::uint64_t length);

}  // namespace pavrin_lib::shell
