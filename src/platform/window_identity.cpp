// A window's identity read through the window-control session, with the process start time from /proc.
#include "platform/window_identity.hpp"

#include "os/process_identity.hpp"
#include "platform/program_path.hpp"

namespace pavrin_lib::platform {

WindowIdentity read_window_identity(WindowControl& control, WindowId window) {
  WindowIdentity identity;
  // An owner that cannot be read becomes 0, and the two lookups below still run with that 0.
  identity.process_id = control.window_process_id(window).value_or(0);
  identity.program_path = read_program_path(identity.process_id);
  // Process ids are reused, so the start time tells two processes with the same id apart.
  identity.process_start_time = os::process_start_time(identity.process_id).value_or(0);
  identity.window_class = control.read_window_class(window);
  return identity;
}

WindowIdentity window_identity_of(WindowControl& control, WindowId window, const WindowInfo& info) {
  // The values follow the field order of WindowIdentity, so reordering its fields means reordering
  // these.
  return WindowIdentity{info.process_id, os::process_start_time(info.process_id).value_or(0), info.program_path,
                        control.read_window_class(window)};
}

}  // namespace pavrin_lib::platform
