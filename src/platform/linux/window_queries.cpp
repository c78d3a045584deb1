// Questions about single windows: properties, map state, existence and the full window record.
#include <algorithm>
#include <optional>

#include "platform/linux/property_value.hpp"
#include "platform/linux/xcb_requests.hpp"
#include "platform/program_path.hpp"
#include "platform/text.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::platform {

namespace {

// X11 counts the length of a property request in 32-bit units, so 16384 of them come to 64 KiB and
// the title's 4096 to 16 KiB.
constexpr std::uint32_t kU32ListLongLength = 16384;
constexpr std::uint32_t kTitleLongLength = 4096;

// An unreadable title counts as an empty one.
std::string read_title_property(const X11Connection& conn, WindowId window, Atom property, Atom type) {
  auto reply = get_property(conn, window, property, type, kTitleLongLength);
  if (!reply) return {};
  const auto& bytes = reply->value;
  // The view points into the reply's bytes, so the reply has to stay alive until the decoding is
  // done.
  return decode_title_bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
  // A failed read counts as the state not being set, so await_hidden goes on waiting for such a
  // window.
  return states && std::ranges::find(*states, state) != states->end();
}

std::expected<MapState, std::string> get_window_map_state(const X11Connection& conn, WindowId window) {
  auto state = query_map_state(conn, window);
  if (!state) return failure_text(state.error());
  return *state;
}

// A query that fails for whatever reason reads as a window that does not exist.
bool window_exists(const X11Connection& conn, WindowId window) { return query_map_state(conn, window).has_value(); }

std::expected<WindowInfo, std::string> inspect_window(const X11Connection& conn, WindowId window) {
  // Asked first, so that a window already closed gets its own message instead of a property error.
  // It may still close after this: a failing process id read ends the call with an error, while
  // failing title and state reads only leave an empty title text or false.
  if (!query_map_state(conn, window)) return std::unexpected(std::string(kSelectedWindowClosedText));

  auto pids = read_property_u32_list(conn, window, conn.atoms().net_wm_pid, kAtomCardinal);
  if (!pids) return std::unexpected(pids.error());
  WindowInfo info;
  // Without a _NET_WM_PID entry the id is 0, and the program path is still looked up with that 0.
  info.process_id = pids->empty() ? 0 : pids->front();
  info.program_path = read_program_path(info.process_id);

  std::string title = read_title_property(conn, window, conn.atoms().net_wm_name, conn.atoms().utf8_string);
  // Only an empty _NET_WM_NAME falls back; a blank one is already a title.
  if (title.empty()) title = read_title_property(conn, window, kAtomWmName, kAnyPropertyType);
  info.id = format_window_id(window);
  info.title = displayed_title(std::move(title));
  info.is_topmost = window_has_state(conn, window, conn.atoms().net_wm_state_above);
  return info;
}

}  // namespace pavrin_lib::platform
