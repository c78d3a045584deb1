// What tells a window apart from a later one that got the same id: the process that owns it, and
// its class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/window_control.hpp"
#include "platform/window_details.hpp"
#include "platform/window_id.hpp"
#include "platform/window_info.hpp"

namespace pavrin_lib::platform {

struct WindowIdentity {
  std::uint32_t process_id = 0;          // 0 when the window does not tell
  std::uint64_t process_start_time = 0;  // 0 when it cannot be read
  std::string program_path;
  std::optional<WindowClass> window_class;

  // A window that names neither its process nor its class cannot be told from a later one with its id.
  bool telling() const { return process_id != 0 || window_class.has_value(); }
  bool operator==(const WindowIdentity&) const = default;
};

WindowIdentity read_window_identity(WindowControl& control, WindowId window);
// From a record already made, adding the process start time and the class.
WindowIdentity window_identity_of(WindowControl& control, WindowId window, const WindowInfo& info);

}  // namespace pavrin_lib::platform
