// Waiting for the window manager to act on iconify requests: the windows' own unmap events, or the
// WM_STATE Iconic and _NET_WM_STATE_HIDDEN it marks them with (the only sign for windows it had
// already unmapped, those on other workspaces), read from the command's connection until all have
// come or the time is up.
#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

constexpr std::uint32_t kIconicState = 3;

// Iconic while still mapped is how a window manager that keeps minimised windows mapped hides one.
// A window it had already unmapped (on another workspace) may be Iconic before it is marked
// _NET_WM_STATE_HIDDEN, which is what tells a listing that the window is hidden there.
bool iconic_and_mapped(const X11Connection& conn, WindowId window, Atom wm_state) {
  // WM_STATE is of its own type, state first.
  auto state = read_property_u32_list(conn, window, wm_state, wm_state);
  if (!state || state->empty() || state->front() != kIconicState) return false;
  auto mapped = get_window_map_state(conn, window);
  return mapped && *mapped != MapState::Unmapped;
}

}  // namespace

void watch_hiding(const X11Connection& conn, WindowId window) {
  // Our client's own event mask on that window; the owner's and the window manager's are untouched.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(conn.link(), window, XCB_CW_EVENT_MASK, &mask);
}

std::vector<WindowId> await_hidden(const X11Connection& conn, std::vector<WindowId> windows,
                                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const Atom wm_state = intern_atom(conn, "WM_STATE").value_or(0);
  xcb_flush(conn.link());
  // Each is asked once before any event: one the window manager keeps mapped may be Iconic already.
  std::vector<WindowId> restated = windows;
  while (!windows.empty()) {
    while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(conn.link())}) {
      WindowId gone = 0;
      switch (event->response_type & 0x7f) {
        case XCB_UNMAP_NOTIFY: gone = reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window; break;
        case XCB_DESTROY_NOTIFY: gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window; break;
        case XCB_PROPERTY_NOTIFY: {
          const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
          if (property->atom == wm_state || property->atom == conn.atoms().net_wm_state) {
            restated.push_back(property->window);
          }
          break;
        }
        case 0: {
          // The mask could not be set: the window closed before the request, so nothing will come.
          gone = reinterpret_cast<xcb_generic_error_t*>(event.get())->resource_id;
          break;
        }
        default: break;
      }
      std::erase(windows, gone);
    }
    // Asked only once the queue is empty: a reply read meanwhile may bring more events with it.
    const bool asked = !restated.empty();
    for (WindowId window : std::exchange(restated, {})) {
      if (std::ranges::find(windows, window) == windows.end()) continue;
      if (iconic_and_mapped(conn, window, wm_state) || window_has_state(conn, window, conn.atoms().net_wm_state_hidden)) {
        std::erase(windows, window);
      }
    }
    if (windows.empty() || xcb_connection_has_error(conn.link())) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // The replies just read may have queued events: those are taken before waiting for more.
    if (asked) continue;
    pollfd readable{xcb_get_file_descriptor(conn.link()), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  return windows;
}

}  // namespace pavrin_lib::platform::xcb
