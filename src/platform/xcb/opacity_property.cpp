// Reading, writing and removing _NET_WM_WINDOW_OPACITY, the property compositing managers read.
#include <cerrno>

#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

Result write_opacity(const X11Connection& conn, WindowId window, Atom property, std::uint32_t value) {
  errno = 0;
  const auto cookie = xcb_change_property_checked(conn.link(), XCB_PROP_MODE_REPLACE, window, property,
                                                  kAtomCardinal, 32, 1, &value);
  return confirm_and_flush(conn, cookie, "ChangeProperty");
}

}  // namespace

std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(const X11Connection& conn,
                                                                              WindowId window) {
  auto values = read_property_u32_list(conn, window, conn.atoms().net_wm_window_opacity, kAtomCardinal);
  if (!values) return std::unexpected(values.error());
  if (values->empty()) return std::optional<std::uint32_t>();
  return std::optional<std::uint32_t>(values->front());
}

Result apply_window_opacity(const X11Connection& conn, WindowId window, std::uint32_t percent) {
  // The scale ends at 100 (0xFFFFFFFF); anything above is refused before the server is asked anything.
  if (percent > 100) return std::unexpected(std::string(kOpacityOutOfRangeText));
  // Interned afresh on purpose rather than taken from the connection's atom set.
  auto property = intern_atom(conn, "_NET_WM_WINDOW_OPACITY");
  if (!property) return failure_text(property.error());
  return write_opacity(conn, window, *property, opacity_value(percent));
}

Result reset_window_opacity(const X11Connection& conn, WindowId window, std::optional<std::uint32_t> saved) {
  if (saved) return write_opacity(conn, window, conn.atoms().net_wm_window_opacity, *saved);
  errno = 0;
  const auto cookie = xcb_delete_property_checked(conn.link(), window, conn.atoms().net_wm_window_opacity);
  return confirm_and_flush(conn, cookie, "DeleteProperty");
}

}  // namespace pavrin_lib::platform::xcb
