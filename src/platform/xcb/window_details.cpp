// Reads a window's WM_CLASS, _NET_WM_WINDOW_TYPE and _NET_WM_ICON, one awaited request at a time.
#include <cctype>

#include "platform/xcb/property_value.hpp"
#include "platform/xcb/xcb_requests.hpp"
#include "platform/program_path.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/window_details.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

constexpr std::uint32_t kClassLongLength = 256;
constexpr std::string_view kWindowTypePrefix = "_NET_WM_WINDOW_TYPE_";

std::optional<std::string> atom_name(const X11Connection& conn, Atom atom) {
  const auto cookie = xcb_get_atom_name(conn.link(), atom);
  XcbPointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(conn.link(), cookie, nullptr));
  if (!reply) return std::nullopt;
  return std::string(xcb_get_atom_name_name(reply.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::string window_type(const X11Connection& conn, WindowId window) {
  auto type_atom = intern_atom(conn, "_NET_WM_WINDOW_TYPE");
  if (!type_atom) return {};
  auto types = read_property_u32_list(conn, window, *type_atom, kAtomAtom);
  if (!types || types->empty()) return {};
  auto name = atom_name(conn, types->front());
  if (!name) return {};
  std::string out = name->starts_with(kWindowTypePrefix) ? name->substr(kWindowTypePrefix.size()) : *name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<WindowIcon> window_icon(const X11Connection& conn, WindowId window, std::uint32_t size) {
  auto icon_atom = intern_atom(conn, "_NET_WM_ICON");
  if (!icon_atom) return std::nullopt;
  auto reply = get_property(conn, window, *icon_atom, kAtomCardinal, kWindowIconLongLength);
  if (!reply) return std::nullopt;
  const auto items = property_u32_items(reply->format, reply->value);
  return nearest_window_icon(items, size);
}

}  // namespace

std::optional<WindowClass> read_window_class(const X11Connection& conn, WindowId window) {
  auto klass = get_property(conn, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongLength);
  if (!klass) return std::nullopt;
  return parse_window_class(std::string_view(reinterpret_cast<const char*>(klass->value.data()), klass->value.size()));
}

std::expected<WindowDetails, std::string> describe_window(const X11Connection& conn, WindowId window,
                                                          std::uint32_t icon_size) {
  if (!query_map_state(conn, window)) return std::unexpected(std::string(kSelectedWindowClosedText));
  WindowDetails details;
  details.window = window;
  details.window_class = read_window_class(conn, window);
  details.window_type = window_type(conn, window);
  details.icon = window_icon(conn, window, icon_size);
  auto pids = read_property_u32_list(conn, window, conn.atoms().net_wm_pid, kAtomCardinal);
  details.process_id = pids && !pids->empty() ? pids->front() : 0;
  details.program_path = read_program_path(details.process_id);
  return details;
}

}  // namespace pavrin_lib::platform::xcb
