// The X server's present time, from the PropertyNotify of an empty append to a window of our own.
#include <xcb/xcb.h>

#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

Timestamp server_time(const X11Connection& conn) {
  xcb_connection_t* link = conn.link();
  const xcb_window_t window = xcb_generate_id(link);
  // Override-redirect and input-only: no window manager, compositor or task list takes any notice.
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  const auto created = xcb_create_window(link, 0, window, conn.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                         XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  // Appending nothing changes nothing, yet the server reports the change with its time.
  xcb_change_property(link, XCB_PROP_MODE_APPEND, window, kAtomWmName, XCB_ATOM_STRING, 8, 0, nullptr);
  // Deaf before it goes, so that the deletion of its property is not reported too.
  const std::uint32_t none = 0;
  xcb_change_window_attributes(link, window, XCB_CW_EVENT_MASK, &none);
  const auto destroyed = xcb_destroy_window(link, window);
  if (xcb_flush(link) <= 0) return kCurrentTime;
  while (XcbPointer<xcb_generic_event_t> event{xcb_wait_for_event(link)}) {
    const auto type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->window == window) return notify->time;
    } else if (type == 0) {
      // One of our requests failed, so no notification will come; others' errors are not ours.
      const auto sequence = reinterpret_cast<const xcb_generic_error_t*>(event.get())->full_sequence;
      if (sequence >= created.sequence && sequence <= destroyed.sequence) return kCurrentTime;
    }
  }
  return kCurrentTime;
}

}  // namespace pavrin_lib::platform::xcb
