// Sends single requests and turns every way they can fail into an X11Failure.
#include "platform/xcb/xcb_requests.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <span>

#include "platform/xcb/property_value.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Sends X11 requests through xcb and gives back either decoded values or an X11Failure. Queries
// clear errno, send, check that the request got out, then block for the reply; a server error is
// looked at first, and a missing reply without one is put down to the connection. The batch
// functions send all their requests before reading replies in the same order. Changing operations
// pass the cookie of a request already sent to be confirmed and then flushed. The I/O error code
// remembered on the connection is shared state, so later failures on a broken link report the
// first cause.
X11Failure link_failure(X11ConnectionFailureKind kind) { return X11ConnectionFailure{kind}; }

// A send queued on an already broken link comes back with sequence 0.
bool unsent(const X11Connection& conn, unsigned int sequence) {
  // The second test catches a link that broke during or after the send: the sequence number can
  // then be non-zero although the request is lost.
  return sequence == 0 || xcb_connection_has_error(conn.link()) != 0;
}

// xcb gives up on end-of-stream without an error code; the operating system names the state of the
// socket when asked to write nothing to it.
int probe_socket_error(const X11Connection& conn) {
  errno = 0;
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, which would end the process by default,
  // and MSG_DONTWAIT keeps the probe from blocking.
  if (send(xcb_get_file_descriptor(conn.link()), "", 0, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != 0) return errno;
  // The fallback keeps the result non-zero, which matters because remember_io_error and its caller
  // take 0 to mean that no error has been seen.
  return ECONNRESET;
}

}  // namespace

X11Failure connection_failure(const X11Connection& conn) {
  // errno is copied before any other call can overwrite it. Callers zero it before their xcb
  // calls, so a non-zero value here dates from the failed operation and not from earlier work.
  const int os_error = errno;
  switch (xcb_connection_has_error(conn.link())) {
    case XCB_CONN_ERROR: {
      // EAGAIN and EINTR are left over from xcb's non-blocking reads, not the cause of the break.
      if (os_error != 0 && os_error != EAGAIN && os_error != EINTR) conn.remember_io_error(os_error);
      // The probe is the last resort, used when neither this errno nor an earlier failure named a
      // cause. If the first failure stored EPIPE and a later one arrives with errno 0, the later
      // one still reports EPIPE.
      if (conn.io_error() == 0) conn.remember_io_error(probe_socket_error(conn));
      return X11ConnectionFailure{X11ConnectionFailureKind::Io, conn.io_error()};
    }
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return link_failure(X11ConnectionFailureKind::UnsupportedExtension);
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return link_failure(X11ConnectionFailureKind::InsufficientMemory);
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return link_failure(X11ConnectionFailureKind::MaximumRequestLengthExceeded);
    case XCB_CONN_CLOSED_FDPASSING_FAILED: return link_failure(X11ConnectionFailureKind::FdPassingFailed);
    // Also taken when xcb reports no connection error at all, for instance when a reply is missing
    // on a link that still counts as healthy.
    default: return link_failure(X11ConnectionFailureKind::UnknownError);
  }
}

X11Failure protocol_failure(const xcb_generic_error_t& error, std::string_view request_name) {
  X11ProtocolError out;
  out.error_code = error.error_code;
  out.sequence = error.sequence;
  // xcb's generic error calls this 32-bit slot resource_id, but its meaning depends on the error:
  // it can be a window id, an atom or an out-of-range value.
  out.bad_value = error.resource_id;
  out.minor_opcode = error.minor_code;
  out.major_opcode = error.major_code;
  const auto core_name = core_request_name(error.major_code);
  // The server's opcode wins over the caller's name: major code 8 reads "MapWindow" whatever was
  // passed in, while 140 has no core name and falls back to request_name. extension_name is left
  // empty and prints as None.
  out.request_name = std::string(core_name ? *core_name : request_name);
  return out;
}

X11Result<Atom> intern_atom(const X11Connection& conn, std::string_view name) {
  errno = 0;
  // The 0 is only_if_exists, so the server creates an unknown atom instead of answering with none.
  // The name is passed with its length and needs no terminator, but it must fit the protocol's
  // 16-bit length field.
  const auto cookie =
      xcb_intern_atom(conn.link(), 0, static_cast<std::uint16_t>(name.size()), name.data());
  if (unsent(conn, cookie.sequence)) return std::unexpected(connection_failure(conn));
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn.link(), cookie, &raw_error));
  // Ownership is taken at once so that the error is freed on every return path below.
  XcbPointer<xcb_generic_error_t> error(raw_error);
  // The error must be tested before the reply, because the reply is null in both failure cases and
  // only the error tells a server refusal from a lost link.
  if (error) return std::unexpected(protocol_failure(*error, "InternAtom"));
  if (!reply) return std::unexpected(connection_failure(conn));
  return reply->atom;
}

// All or nothing: the first failed name fails the whole call, and atoms already collected are
// dropped. An empty list sends nothing and returns an empty vector.
X11Result<std::vector<Atom>> intern_atoms(const X11Connection& conn, std::span<const std::string_view> names) {
  errno = 0;
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(names.size());
  for (std::string_view name : names) {
    cookies.push_back(xcb_intern_atom(conn.link(), 0, static_cast<std::uint16_t>(name.size()), name.data()));
    if (unsent(conn, cookies.back().sequence)) return std::unexpected(connection_failure(conn));
  }
  std::vector<Atom> atoms;
  atoms.reserve(names.size());
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    xcb_generic_error_t* raw_error = nullptr;
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn.link(), cookies[i], &raw_error));
    XcbPointer<xcb_generic_error_t> error(raw_error);
    if (!error && reply) {
      atoms.push_back(reply->atom);
      continue;
    }
    // The replies still on their way are nobody's now.
    for (std::size_t rest = i + 1; rest < cookies.size(); ++rest) xcb_discard_reply(conn.link(), cookies[rest].sequence);
    if (error) return std::unexpected(protocol_failure(*error, "InternAtom"));
    return std::unexpected(connection_failure(conn));
  }
  return atoms;
}

namespace {

// Shared by the single and batch readers, so both decode alike. It blocks until the reply for this
// cookie arrives.
X11Result<PropertyReply> property_reply(const X11Connection& conn, xcb_get_property_cookie_t cookie) {
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(conn.link(), cookie, &raw_error));
  XcbPointer<xcb_generic_error_t> error(raw_error);
  if (error) return std::unexpected(protocol_failure(*error, "GetProperty"));
  if (!reply) return std::unexpected(connection_failure(conn));

  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  // This length is in bytes, whereas value_len counts units of the format: three 32-bit values
  // give value_len 3 and 12 bytes received.
  const auto received = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  auto value = property_value_bytes(reply->format, reply->value_len, std::span(data, received));
  if (!value) return std::unexpected(value.error());
  // The bytes are copied because data points into the reply, which is freed when this function
  // returns.
  return PropertyReply{reply->type, reply->format, std::vector<std::uint8_t>(value->begin(), value->end())};
}

}  // namespace

X11Result<PropertyReply> get_property(const X11Connection& conn, WindowId window, Atom property, Atom type,
                                      std::uint32_t long_length) {
  errno = 0;
  // The first 0 leaves the property in place after reading, and the later 0 starts at its
  // beginning. long_length counts 32-bit units, so 2 caps the value at 8 bytes. The server answers
  // for a missing property with type 0 and format 0, not with a protocol error.
  const auto cookie = xcb_get_property(conn.link(), 0, window, property, type, 0, long_length);
  if (unsent(conn, cookie.sequence)) return std::unexpected(connection_failure(conn));
  return property_reply(conn, cookie);
}

// Result i belongs to request i, and one refusal does not stop the rest: if the second of three
// fails, the answers are value, failure, value.
std::vector<X11Result<PropertyReply>> get_properties(const X11Connection& conn, WindowId window,
                                                     std::span<const PropertyRequest> requests) {
  errno = 0;
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(requests.size());
  for (const auto& request : requests) {
    cookies.push_back(xcb_get_property(conn.link(), 0, window, request.property, request.type, 0, request.long_length));
  }
  std::vector<X11Result<PropertyReply>> replies;
  replies.reserve(requests.size());
  for (const auto& cookie : cookies) {
    // On a broken link every request after the break fails alike.
    if (unsent(conn, cookie.sequence)) {
      replies.push_back(std::unexpected(connection_failure(conn)));
    } else {
      replies.push_back(property_reply(conn, cookie));
    }
  }
  return replies;
}

X11Result<MapState> query_map_state(const X11Connection& conn, WindowId window) {
  errno = 0;
  const auto cookie = xcb_get_window_attributes(conn.link(), window);
  if (unsent(conn, cookie.sequence)) return std::unexpected(connection_failure(conn));
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(conn.link(), cookie, &raw_error));
  XcbPointer<xcb_generic_error_t> error(raw_error);
  if (error) return std::unexpected(protocol_failure(*error, "GetWindowAttributes"));
  if (!reply) return std::unexpected(connection_failure(conn));
  // The accepted states are 0 to 2. The range is checked before the cast, which carries the number
  // over unchanged, so MapState has to keep the protocol's numbering.
  if (reply->map_state > XCB_MAP_STATE_VIEWABLE) {
    return std::unexpected(link_failure(X11ConnectionFailureKind::InvalidEnumValue));
  }
  return static_cast<MapState>(reply->map_state);
}

// The cookie must come from a checked request. For an unchecked one, xcb delivers the error
// through the event queue and xcb_request_check would not return it.
X11Result<void> confirm(const X11Connection& conn, xcb_void_cookie_t cookie, std::string_view request_name) {
  errno = 0;
  if (unsent(conn, cookie.sequence)) return std::unexpected(connection_failure(conn));
  XcbPointer<xcb_generic_error_t> error(xcb_request_check(conn.link(), cookie));
  if (error) return std::unexpected(protocol_failure(*error, request_name));
  // No error also comes back when the link broke while waiting.
  if (xcb_connection_has_error(conn.link()) != 0) return std::unexpected(connection_failure(conn));
  return {};
}

X11Result<void> flush_output(const X11Connection& conn) {
  errno = 0;
  // xcb_flush returns a positive number on success, so 0 counts as failure too.
  if (xcb_flush(conn.link()) <= 0) return std::unexpected(connection_failure(conn));
  return {};
}

std::expected<void, std::string> confirm_and_flush(const X11Connection& conn, xcb_void_cookie_t cookie,
                                                   std::string_view request_name) {
  // A refused change returns here with its own text and the flush is skipped, so the caller sees
  // the server's reason and not a later connection error.
  if (auto confirmed = confirm(conn, cookie, request_name); !confirmed) return failure_text(confirmed.error());
  return conn.flush();
}

}  // namespace pavrin_lib::platform::xcb
