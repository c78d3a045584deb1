// Window ids as hexadecimal text: the only form in which they travel to the page and back.
#include "platform/window_id.hpp"

#include <array>
#include <charconv>
#include <optional>

namespace pavrin_lib::platform {

namespace {

std::optional<std::uint32_t> hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

std::unexpected<std::string> invalid_id() { return std::unexpected(std::string(kInvalidWindowIdText)); }

}  // namespace

std::string format_window_id(WindowId id) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  if (id == 0) return "0";
  std::array<char, 8> buffer{};
  std::size_t start = buffer.size();
  while (id != 0) {
    buffer[--start] = kDigits[id & 0xF];
    id >>= 4;
  }
  return std::string(buffer.data() + start, buffer.size() - start);
}

std::expected<WindowId, std::string> parse_window_id(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Covers the empty text and the lone sign alike.
  if (text.empty()) return invalid_id();
  std::uint32_t value = 0;
  for (char c : text) {
    auto digit = hex_digit_value(c);
    if (!digit) return invalid_id();
    // Leading zeros are free; a value already wider than 28 bits cannot take another digit.
    if (value > 0x0FFF'FFFFu) return invalid_id();
    value = (value << 4) | *digit;
  }
  return value;
}

}  // namespace pavrin_lib::platform
