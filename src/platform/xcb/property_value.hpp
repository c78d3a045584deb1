// Decoding of GetProperty reply values, kept free of xcb so it can be checked without a server.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/xcb/x11_error_text.hpp"

namespace pavrin_lib::platform::xcb {

// The value bytes a reply announces (value_len items of format bits); a reply that carries fewer
// bytes than announced cannot be decoded (InsufficientData).
std::expected<std::span<const std::uint8_t>, X11Failure> property_value_bytes(std::uint8_t format,
                                                                             std::uint32_t value_len,
                                                                             std::span<const std::uint8_t> data);

// Whole 32-bit items of a format-32 value; empty for any other format or a value under four bytes.
std::vector<std::uint32_t> property_u32_items(std::uint8_t format, std::span<const std::uint8_t> value);

}  // namespace pavrin_lib::platform::xcb
