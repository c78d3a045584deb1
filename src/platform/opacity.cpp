// Scaling of an opacity percentage to the 32-bit range compositing managers read.
#include "platform/window_control.hpp"

namespace pavrin_lib::platform {

std::uint32_t opacity_value(std::uint32_t percent) {
  // 64-bit so that percent × 0xFFFFFFFF cannot wrap; +50 rounds halves up.
  const std::uint64_t scaled = (static_cast<std::uint64_t>(percent) * 0xFFFF'FFFFull + 50u) / 100u;
  return static_cast<std::uint32_t>(scaled);
}

}  // namespace pavrin_lib::platform
