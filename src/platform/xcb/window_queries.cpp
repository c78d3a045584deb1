// Questions about single windows: properties, map state, existence and the full window record.
#include <algorithm>
#include <optional>

#include "platform/xcb/property_value.hpp"
#include "platform/xcb/xcb_requests.hpp"
#include "platform/program_path.hpp"
#include "platform/text.hpp"
#include "platform/title_encoding.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

constexpr std::uint32_t kU32ListLongLength = 16384;
constexpr std::uint32_t kTitleLongLength = 4096;

constexpr Atom kAtomString = 31;

// An unreadable title counts as an empty one.
std::string read_net_wm_name(const X11Connection& conn, WindowId window) {
  auto reply = get_property(conn, window, conn.atoms().net_wm_name, conn.atoms().utf8_string, kTitleLongLength);
  if (!reply) return {};
  const auto& bytes = reply->value;
  return decode_title_bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// WM_NAME is decoded by the type its owner gave it: older toolkits and xterm write ISO 8859-1 STRING
// or COMPOUND_TEXT, and reading those as UTF-8 garbles every character outside ASCII.
std::string read_wm_name(const X11Connection& conn, WindowId window) {
  auto reply = get_property(conn, window, kAtomWmName, kAnyPropertyType, kTitleLongLength);
  if (!reply) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(reply->value.data()), reply->value.size());
  std::string text;
  if (reply->type == kAtomString) {
    text = decode_latin1(bytes);
  } else if (reply->type != conn.atoms().utf8_string && reply->type != kAnyPropertyType &&
             intern_atom(conn, "COMPOUND_TEXT") == reply->type) {
    text = decode_compound_text(bytes);
  } else {
    text = decode_utf8_lossy(bytes);
  }
  // U+0000 is a single zero byte in UTF-8, and a decoded text has no other zero bytes.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

std::expected<std::vector<std::uint32_t>, std::string> read_property_u32_list(const X11Connection& conn,
                                                                              WindowId window, Atom property,
                                                                              Atom type) {
  auto reply = get_property(conn, window, property, type, kU32ListLongLength);
  if (!reply) return failure_text(reply.error());
  return property_u32_items(reply->format, reply->value);
}

bool window_has_state(const X11Connection& conn, WindowId window, Atom state) {
  auto states = read_property_u32_list(conn, window, conn.atoms().net_wm_state, kAtomAtom);
  return states && std::ranges::find(*states, state) != states->end();
}

std::expected<MapState, std::string> get_window_map_state(const X11Connection& conn, WindowId window) {
  auto state = query_map_state(conn, window);
  if (!state) return failure_text(state.error());
  return *state;
}

bool window_exists(const X11Connection& conn, WindowId window) { return query_map_state(conn, window).has_value(); }

std::expected<WindowInfo, std::string> inspect_window(const X11Connection& conn, WindowId window) {
  if (!query_map_state(conn, window)) return std::unexpected(std::string(kSelectedWindowClosedText));

  auto pids = read_property_u32_list(conn, window, conn.atoms().net_wm_pid, kAtomCardinal);
  if (!pids) return std::unexpected(pids.error());
  WindowInfo info;
  info.process_id = pids->empty() ? 0 : pids->front();
  info.program_path = read_program_path(info.process_id);

  std::string title = read_net_wm_name(conn, window);
  // Only an empty _NET_WM_NAME falls back; a blank one is already a title.
  if (title.empty()) title = read_wm_name(conn, window);
  info.id = format_window_id(window);
  info.title = displayed_title(std::move(title));
  info.is_topmost = window_has_state(conn, window, conn.atoms().net_wm_state_above);
  return info;
}

}  // namespace pavrin_lib::platform::xcb
