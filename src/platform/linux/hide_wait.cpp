// Waiting for the window manager to act on iconify requests: the windows' own unmap events, or for
// windows it had already unmapped (those on other workspaces) the _NET_WM_STATE_HIDDEN it marks them
// with, read from the command's connection until all have come or the time is up.
#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/linux/xcb_requests.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::platform {

void watch_hiding(const X11Connection& conn, WindowId window) {
  // Our client's own event mask on that window; the owner's and the window manager's are untouched.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(conn.link(), window, XCB_CW_EVENT_MASK, &mask);
}

void await_hidden(const X11Connection& conn, std::vector<WindowId> windows, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  xcb_flush(conn.link());
  while (!windows.empty()) {
    std::vector<WindowId> restated;
    while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(conn.link())}) {
      WindowId gone = 0;
      switch (event->response_type & 0x7f) {
        case XCB_UNMAP_NOTIFY: gone = reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window; break;
        case XCB_DESTROY_NOTIFY: gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window; break;
        case XCB_PROPERTY_NOTIFY: {
          const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
          if (property->atom == conn.atoms().net_wm_state) restated.push_back(property->window);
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
    // Asked only after the queue is empty: a reply read meanwhile may bring more events with it.
    for (WindowId window : restated) {
      if (window_has_state(conn, window, conn.atoms().net_wm_state_hidden)) std::erase(windows, window);
    }
    if (!restated.empty()) continue;
    if (windows.empty() || xcb_connection_has_error(conn.link())) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd readable{xcb_get_file_descriptor(conn.link()), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
  }
}

}  // namespace pavrin_lib::platform
