// The request discipline on xcb: every query awaited in turn, every change confirmed and then flushed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "platform/xcb/x11_error_text.hpp"
#include "platform/window_info.hpp"
#include "platform/xcb/x11_connection.hpp"

namespace pavrin_lib::platform::xcb {

template <class T>
using X11Result = std::expected<T, X11Failure>;

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// xcb hands out replies and errors allocated with malloc.
template <class T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

// What the link reports about itself after a call failed; reads errno, so call it right after the failure.
X11Failure connection_failure(const X11Connection& conn);

// request_name is what this side sent; it names the request when the server's opcode is not a core one.
X11Failure protocol_failure(const xcb_generic_error_t& error, std::string_view request_name);

inline std::unexpected<std::string> failure_text(const X11Failure& failure) {
  return std::unexpected(x11_error_text(failure));
}

X11Result<Atom> intern_atom(const X11Connection& conn, std::string_view name);

// Several names in one round trip: every request is sent before the first reply is awaited (interning
// changes nothing a later request could see). The atoms come back in the order of the names.
X11Result<std::vector<Atom>> intern_atoms(const X11Connection& conn, std::span<const std::string_view> names);

// The fields of the window-manager messages that more than one operation sends.
inline constexpr std::uint32_t kSourceApplication = 1;  // source indication: an application
inline constexpr std::uint32_t kSourceUser = 2;         // source indication: a pager or task list, for the user
inline constexpr std::uint32_t kStateRemove = 0;        // _NET_WM_STATE action
inline constexpr std::uint32_t kStateAdd = 1;           // _NET_WM_STATE action

struct PropertyReply {
  Atom type = 0;
  std::uint8_t format = 0;
  std::vector<std::uint8_t> value;
};

X11Result<PropertyReply> get_property(const X11Connection& conn, WindowId window, Atom property, Atom type,
                                      std::uint32_t long_length);

struct PropertyRequest {
  Atom property = 0;
  Atom type = 0;
  std::uint32_t long_length = 0;
};

// Several properties of one window in one round trip: every request is sent before the first reply
// is awaited. Each answer (or its own failure) comes back in the order of the requests.
std::vector<X11Result<PropertyReply>> get_properties(const X11Connection& conn, WindowId window,
                                                     std::span<const PropertyRequest> requests);

X11Result<MapState> query_map_state(const X11Connection& conn, WindowId window);

// Waits until the server has processed a checked request (syncing when nothing later proves it).
X11Result<void> confirm(const X11Connection& conn, xcb_void_cookie_t cookie, std::string_view request_name);

X11Result<void> flush_output(const X11Connection& conn);

// The tail of every changing operation: confirm, then flush, failures as text.
std::expected<void, std::string> confirm_and_flush(const X11Connection& conn, xcb_void_cookie_t cookie,
                                                   std::string_view request_name);

}  // namespace pavrin_lib::platform::xcb
