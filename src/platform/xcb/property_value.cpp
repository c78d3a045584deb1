// Checks announced property lengths against the bytes received and splits 32-bit values.
#include "platform/xcb/property_value.hpp"

#include <cstring>

namespace pavrin_lib::platform::xcb {

std::expected<std::span<const std::uint8_t>, X11Failure> property_value_bytes(std::uint8_t format,
                                                                             std::uint32_t value_len,
                                                                             std::span<const std::uint8_t> data) {
  const std::uint64_t announced = static_cast<std::uint64_t>(value_len) * (format / 8u);
  if (announced > data.size()) {
    return std::unexpected(X11Failure(X11ConnectionFailure{X11ConnectionFailureKind::InsufficientData}));
  }
  return data.first(static_cast<std::size_t>(announced));
}

std::vector<std::uint32_t> property_u32_items(std::uint8_t format, std::span<const std::uint8_t> value) {
  std::vector<std::uint32_t> items;
  if (format != 32) return items;
  items.resize(value.size() / 4);
  // The server already delivers 32-bit property data in the client's byte order.
  if (!items.empty()) std::memcpy(items.data(), value.data(), items.size() * 4);
  return items;
}

}  // namespace pavrin_lib::platform::xcb
