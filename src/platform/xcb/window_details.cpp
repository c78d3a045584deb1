// Reads a window's WM_CLASS, _NET_WM_WINDOW_TYPE, icon, process and desktop-file hints, its properties
// asked for together in one round trip.
#include <cctype>

#include "platform/xcb/hint_icon.hpp"
#include "platform/xcb/property_value.hpp"
#include "platform/xcb/xcb_requests.hpp"
#include "platform/program_path.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/window_details.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Lengths count 32-bit units: 256 units allow up to 1024 bytes of text.
constexpr std::uint32_t kClassLongLength = 256;
constexpr std::uint32_t kHintLongLength = 256;
// WM_HINTS consists of nine 32-bit fields, flags first and window group last.
constexpr std::uint32_t kWmHintsLongLength = 9;
constexpr std::string_view kWindowTypePrefix = "_NET_WM_WINDOW_TYPE_";

// Interned for each description: the connection itself holds only what every command needs.
constexpr std::string_view kAtomNames[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_ICON", "_GTK_APPLICATION_ID",
                                           "_KDE_NET_WM_DESKTOP_FILE", "_BAMF_DESKTOP_FILE"};

// The properties asked for, in the order of the requests.
enum Asked : std::size_t { kClass, kType, kIcon, kPid, kHints, kGtkId, kKdeFile, kBamfFile, kAskedCount };

// Costs a round trip of its own, and gives nothing when the server rejects the atom. Reply and
// error are both heap blocks handed over by xcb, so each gets an owner at once. The name carries
// no terminating zero, hence the explicit length.
std::optional<std::string> atom_name(const X11Connection& conn, Atom atom) {
  const auto cookie = xcb_get_atom_name(conn.link(), atom);
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(conn.link(), cookie, &raw_error));
  XcbPointer<xcb_generic_error_t> error(raw_error);
  if (!reply) return std::nullopt;
  return std::string(xcb_get_atom_name_name(reply.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// A failed request yields an empty list, so callers treat it just like a property that is not set.
std::vector<std::uint32_t> items(const X11Result<PropertyReply>& reply) {
  return reply ? property_u32_items(reply->format, reply->value) : std::vector<std::uint32_t>{};
}

// The view points into the reply's own bytes and is valid only while that reply lives. Anything
// but 8-bit data reads as empty text.
std::string_view text(const X11Result<PropertyReply>& reply) {
  if (!reply || reply->format != 8) return {};
  return {reinterpret_cast<const char*>(reply->value.data()), reply->value.size()};
}

// Only the first type is used, and describe_window asks for no more than one.
// _NET_WM_WINDOW_TYPE_DIALOG becomes "dialog"; an atom without the prefix keeps its whole name,
// merely lowercased.
std::string window_type(const X11Connection& conn, const X11Result<PropertyReply>& reply) {
  const auto types = items(reply);
  if (types.empty()) return {};
  auto name = atom_name(conn, types.front());
  if (!name) return {};
  std::string out = name->starts_with(kWindowTypePrefix) ? name->substr(kWindowTypePrefix.size()) : *name;
  // tolower is undefined for negative values other than EOF, which a plain char above 0x7F could
  // be, so the byte goes through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The short path for callers that need the class alone. Only a failed request gives nullopt; an
// empty value still goes to parse_window_class.
std::optional<WindowClass> read_window_class(const X11Connection& conn, WindowId window) {
  auto klass = get_property(conn, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongLength);
  if (!klass) return std::nullopt;
  return parse_window_class(std::string_view(reinterpret_cast<const char*>(klass->value.data()), klass->value.size()));
}

// Atoms are interned first, because the batch of property requests needs them; the replies then
// stay in one array while the helpers above pick them apart. Beyond that batch, only the type's
// name and the fallback icon pixmaps ask the server again.
std::expected<WindowDetails, std::string> describe_window(const X11Connection& conn, WindowId window,
                                                          std::uint32_t icon_size) {
  const auto atoms = intern_atoms(conn, kAtomNames);
  if (!atoms) return std::unexpected(std::string(kSelectedWindowClosedText));
  const auto& atom = *atoms;
  // Row order has to match Asked, since replies are looked up by its enumerators, and atom[0] to
  // atom[4] follow kAtomNames. A new property needs its enumerator and its row at the same
  // position.
  const PropertyRequest asked[kAskedCount] = {
      {XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongLength},
      {atom[0], kAtomAtom, 1},
      {atom[1], kAtomCardinal, kWindowIconLongLength},
      {conn.atoms().net_wm_pid, kAtomCardinal, 1},
      {XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, kWmHintsLongLength},
      {atom[2], kAnyPropertyType, kHintLongLength},
      {atom[3], kAnyPropertyType, kHintLongLength},
      {atom[4], kAnyPropertyType, kHintLongLength},
  };
  const auto replies = get_properties(conn, window, asked);
  // Every property of a window that is gone fails alike; the first one answers for all.
  if (!replies[kClass]) return std::unexpected(std::string(kSelectedWindowClosedText));

  WindowDetails details;
  details.window = window;
  details.window_class = parse_window_class(text(replies[kClass]));
  details.window_type = window_type(conn, replies[kType]);
  details.icon = nearest_window_icon(items(replies[kIcon]), icon_size);
  if (!details.icon) {
    // Only windows without _NET_WM_ICON pay for the pixmaps.
    if (auto hints = parse_icon_hints(items(replies[kHints]))) details.icon = read_hint_icon(conn, *hints);
  }
  // The ids keep this order, GTK's first. A missing hint adds nothing, and the same id named by
  // two hints is listed twice.
  for (Asked hint : {kGtkId, kKdeFile, kBamfFile}) {
    auto id = desktop_id_from_hint(text(replies[hint]));
    if (!id.empty()) details.desktop_ids.push_back(std::move(id));
  }
  const auto pids = items(replies[kPid]);
  // Zero means that the window names no process.
  details.process_id = pids.empty() ? 0 : pids.front();
  details.program_path = read_program_path(details.process_id);
  return details;
}

}  // namespace pavrin_lib::platform::xcb
