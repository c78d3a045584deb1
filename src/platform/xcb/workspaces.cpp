// Reads the window manager's workspaces from the root window and a window's place among them.
#include <algorithm>
#include <array>

#include "platform/text.hpp"
#include "platform/xcb/property_value.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/xcb_requests.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Counted in 32-bit units, so up to 16384 bytes of names are read.
constexpr std::uint32_t kNamesLongLength = 4096;

// ICCCM WM_STATE values.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// A failed read, a missing property and one of another format all end as nullopt; callers cannot
// tell them apart.
std::optional<std::uint32_t> first_u32(const X11Connection& conn, WindowId window, Atom property) {
  auto values = read_property_u32_list(conn, window, property, kAtomCardinal);
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

// Nullopt when the state cannot be read or is not set. It compares unequal to both state
// constants, so the callers below need no separate test for it.
std::optional<std::uint32_t> wm_state(const X11Connection& conn, WindowId window) {
  // Its type is the WM_STATE atom itself, which is why any type is taken.
  auto reply = get_property(conn, window, conn.workspace_atoms().wm_state, kAnyPropertyType, 2);
  if (!reply) return std::nullopt;
  auto items = property_u32_items(reply->format, reply->value);
  if (items.empty()) return std::nullopt;
  return items.front();
}

}  // namespace

// Has to run on a connection before window_desktop, window_openness or shown_again, which take
// their atoms from what is remembered here. Only failing to intern the names is an error; each
// property that cannot be read leaves its field at a fallback.
std::expected<Workspaces, std::string> read_workspaces(const X11Connection& conn) {
  Workspaces workspaces;
  WorkspaceAtoms atoms;
  static constexpr std::array<std::string_view, 6> kNames{"_NET_WM_DESKTOP",    "_NET_CURRENT_DESKTOP",
                                                          "_NET_NUMBER_OF_DESKTOPS", "_NET_DESKTOP_NAMES",
                                                          "WM_STATE",           "_NET_SUPPORTED"};
  // Every command that names or lists windows reads these, so the names cost one round trip.
  auto interned = intern_atoms(conn, kNames);
  if (!interned) return failure_text(interned.error());
  // These indexes follow the order of kNames, so the two must change together.
  atoms.wm_desktop = (*interned)[0];
  atoms.current_desktop = (*interned)[1];
  atoms.number_of_desktops = (*interned)[2];
  atoms.desktop_names = (*interned)[3];
  atoms.wm_state = (*interned)[4];
  const Atom supported_atom = (*interned)[5];
  conn.remember_workspace_atoms(atoms);
  workspaces.current = first_u32(conn, conn.root(), atoms.current_desktop);
  // With a count of 0 no workspace number is below it, so show_where_hidden never sends a window
  // back to its old workspace.
  workspaces.count = first_u32(conn, conn.root(), atoms.number_of_desktops).value_or(0);
  if (auto names = get_property(conn, conn.root(), atoms.desktop_names, conn.atoms().utf8_string, kNamesLongLength)) {
    workspaces.names =
        split_desktop_names(std::string_view(reinterpret_cast<const char*>(names->value.data()), names->value.size()));
  }
  auto supported = read_property_u32_list(conn, conn.root(), supported_atom, kAtomAtom);
  // Tells window_openness whether a missing hidden mark means anything; an unreadable list counts
  // as no support.
  workspaces.marks_iconified = supported && std::ranges::find(*supported, conn.atoms().net_wm_state_hidden) != supported->end();
  return workspaces;
}

// The Workspaces argument is not read; the atom comes from the connection. The result may also be
// kAllWorkspaces, which is no real workspace number.
std::optional<std::uint32_t> window_desktop(const X11Connection& conn, const Workspaces&, WindowId window) {
  return first_u32(conn, window, conn.workspace_atoms().wm_desktop);
}

// The order of the tests matters: the hidden mark outweighs even a viewable window, and WM_STATE
// is asked for only when an unmapped window lies on another workspace. An unmapped window on the
// current one is therefore NotOpen whatever its WM_STATE says.
std::expected<Openness, std::string> window_openness(const X11Connection& conn, const Workspaces& workspaces,
                                                     WindowId window, std::optional<std::uint32_t> desktop) {
  auto map_state = get_window_map_state(conn, window);
  if (!map_state) return std::unexpected(map_state.error());
  if (window_has_state(conn, window, conn.atoms().net_wm_state_hidden)) return Openness::NotOpen;
  if (*map_state == MapState::Viewable) return Openness::OnScreen;
  if (!workspaces.elsewhere(desktop)) return Openness::NotOpen;
  // Withdrawn, or never managed: its own program took it down.
  const auto state = wm_state(conn, window);
  if (state == kNormalState) return Openness::Elsewhere;
  // Where the window manager marks iconified windows as hidden, an Iconic window that got past the
  // hidden test above was not minimised, only left on another workspace. Without such marks the
  // two cases look alike, and the window counts as NotOpen.
  if (state == kIconicState && workspaces.marks_iconified) return Openness::Elsewhere;
  return Openness::NotOpen;
}

// Reads the window's workspace afresh, so a move since the last look is taken into account. A
// window on screen whose WM_STATE is still Iconic is not yet shown again, while one without a
// readable WM_STATE is.
std::expected<bool, std::string> shown_again(const X11Connection& conn, const Workspaces& workspaces, WindowId window) {
  auto openness = window_openness(conn, workspaces, window, window_desktop(conn, workspaces, window));
  if (!openness) return std::unexpected(openness.error());
  if (*openness == Openness::NotOpen) return false;
  // Elsewhere may be Iconic without being hidden (openbox marks the windows of other workspaces so).
  return *openness == Openness::Elsewhere || wm_state(conn, window) != kIconicState;
}

}  // namespace pavrin_lib::platform::xcb

