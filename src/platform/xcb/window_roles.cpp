// What the desktop lets the program act on: panels and backgrounds are furniture, the window
// manager's _NET_SUPPORTED says which state changes it will carry out, and a window's allowed actions
// whether it may be minimised.
#include <algorithm>
#include <array>

#include "platform/xcb/xcb_requests.hpp"
#include "platform/xcb/x11_window_control.hpp"

namespace pavrin_lib::platform::xcb {

// Interned once and handed to is_desktop_furniture, so that checking many windows does not look
// the names up again. The order of kNames must follow the fields of FurnitureAtoms.
std::expected<FurnitureAtoms, std::string> intern_furniture_atoms(const X11Connection& conn) {
  static constexpr std::array<std::string_view, 3> kNames{"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK",
                                                          "_NET_WM_WINDOW_TYPE_DESKTOP"};
  auto interned = intern_atoms(conn, kNames);
  if (!interned) return failure_text(interned.error());
  return FurnitureAtoms{(*interned)[0], (*interned)[1], (*interned)[2]};
}

// A window may list several types, and one dock or desktop entry anywhere in the list is enough. A
// window whose types cannot be read counts as an ordinary one.
bool is_desktop_furniture(const X11Connection& conn, const FurnitureAtoms& atoms, WindowId window) {
  auto types = read_property_u32_list(conn, window, atoms.window_type, kAtomAtom);
  if (!types) return false;
  return std::ranges::any_of(*types, [&](std::uint32_t type) { return type == atoms.dock || type == atoms.desktop; });
}

// False means the hint is absent from the list, which includes an empty list; a request that
// failed comes back as an error instead, so callers can tell the two apart.
std::expected<bool, std::string> window_manager_supports(const X11Connection& conn, std::string_view hint) {
  auto supported_atom = intern_atom(conn, "_NET_SUPPORTED");
  if (!supported_atom) return failure_text(supported_atom.error());
  auto hint_atom = intern_atom(conn, hint);
  if (!hint_atom) return failure_text(hint_atom.error());
  auto supported = read_property_u32_list(conn, conn.root(), *supported_atom, kAtomAtom);
  if (!supported) return std::unexpected(supported.error());
  return std::ranges::find(*supported, *hint_atom) != supported->end();
}

// Answers no only on clear evidence: a list was read, it has entries, and minimising is not among
// them. Failed requests and an empty list all count as permission, so a window manager that does
// not publish allowed actions blocks nothing.
bool window_may_iconify(const X11Connection& conn, WindowId window) {
  auto allowed_atom = intern_atom(conn, "_NET_WM_ALLOWED_ACTIONS");
  auto minimize = intern_atom(conn, "_NET_WM_ACTION_MINIMIZE");
  if (!allowed_atom || !minimize) return true;
  auto allowed = read_property_u32_list(conn, window, *allowed_atom, kAtomAtom);
  return !allowed || allowed->empty() || std::ranges::find(*allowed, *minimize) != allowed->end();
}

}  // namespace pavrin_lib::platform::xcb
