// Requests to the window manager (iconify, activate, always-on-top) and mapping windows again.
#include <cerrno>

#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kWindowManagerEventMask =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
static_assert(kWindowManagerEventMask == 0x00180000);

std::unexpected<std::string> window_closed() { return std::unexpected(std::string(kWindowClosedText)); }

}  // namespace

Result send_client_message(const X11Connection& conn, WindowId window, Atom type, std::uint32_t d0,
                           std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = d0;
  event.data.data32[1] = d1;
  event.data.data32[2] = d2;
  event.data.data32[3] = d3;
  event.data.data32[4] = d4;
  static_assert(sizeof(event) == 32, "SendEvent carries exactly 32 bytes of event");
  errno = 0;
  const auto cookie = xcb_send_event_checked(conn.link(), 0, conn.root(), kWindowManagerEventMask,
                                             reinterpret_cast<const char*>(&event));
  return confirm_and_flush(conn, cookie, "SendEvent");
}

Result iconify_window(const X11Connection& conn, WindowId window) {
  return send_client_message(conn, window, conn.atoms().wm_change_state, kIconicState, 0, 0, 0, 0);
}

Result activate_window(const X11Connection& conn, WindowId window, Timestamp time) {
  // Window managers that keep applications from stealing the focus (KWin) leave a window an
  // application activates unfocused and only demanding attention; a pager's request they carry out.
  // No currently active window is named.
  return send_client_message(conn, window, conn.atoms().net_active_window, kSourceUser, time, 0, 0, 0);
}

Result set_window_above(const X11Connection& conn, WindowId window, bool above) {
  return send_client_message(conn, window, conn.atoms().net_wm_state, above ? kStateAdd : kStateRemove,
                             conn.atoms().net_wm_state_above, 0, kSourceApplication, 0);
}

Result show_hidden_window(const X11Connection& conn, WindowId window, Timestamp time) {
  errno = 0;
  const auto cookie = xcb_map_window_checked(conn.link(), window);
  // Whatever made the MapWindow fail (usually a destroyed window), the user only needs to refresh.
  if (!confirm(conn, cookie, "MapWindow")) return window_closed();
  if (auto activated = activate_window(conn, window, time); !activated) return activated;
  return conn.flush();
}

Result send_map_window_quietly(const X11Connection& conn, WindowId window) {
  errno = 0;
  // Checked, so that discarding also swallows its error instead of queueing it as an event.
  const auto cookie = xcb_map_window_checked(conn.link(), window);
  if (cookie.sequence == 0 || xcb_connection_has_error(conn.link()) != 0) {
    return failure_text(connection_failure(conn));
  }
  xcb_discard_reply(conn.link(), cookie.sequence);
  return {};
}

Result show_window_quietly(const X11Connection& conn, WindowId window, Timestamp time) {
  if (auto sent = send_map_window_quietly(conn, window); !sent) return sent;
  // The activation's confirmation also pushes the MapWindow out.
  return activate_window(conn, window, time);
}

}  // namespace pavrin_lib::platform::xcb
