// The text form of X11 window ids that crosses the boundary to the page.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pavrin_lib::platform {

using WindowId = std::uint32_t;

inline constexpr std::string_view kInvalidWindowIdText = "窗口标识无效，请刷新窗口列表。";

// Upper-case hexadecimal, no prefix, no leading zeros ("0" for zero).
std::string format_window_id(WindowId id);

// Accepts upper/lower-case digits, leading zeros and one leading '+'; anything else,
// or a value beyond 32 bits, fails with kInvalidWindowIdText.
std::expected<WindowId, std::string> parse_window_id(std::string_view text);

}  // namespace pavrin_lib::platform
