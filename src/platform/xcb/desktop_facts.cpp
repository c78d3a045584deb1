// Reads the EWMH check window, _NET_SUPPORTED and the compositing manager's selection owner.
#include <algorithm>
#include <string_view>

#include "platform/display_name.hpp"
#include "platform/text.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "platform/xcb/xcb_window_control.hpp"
#include "platform/xcb/xcb_requests.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Property lengths are requested in 32-bit units, so this allows 4096 bytes of name.
constexpr std::uint32_t kNameLongLength = 1024;

// No error pointer is passed, so a failed request just yields a null reply, which counts as no
// owner.
bool has_selection_owner(const X11Connection& conn, Atom selection) {
  const auto cookie = xcb_get_selection_owner(conn.link(), selection);
  XcbPointer<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(conn.link(), cookie, nullptr));
  return reply && reply->owner != XCB_NONE;
}

}  // namespace

// Returns 0 whenever an atom or property cannot be read or the two windows disagree, so callers
// have one value to test for no window manager.
WindowId window_manager_check_window(const X11Connection& conn) {
  auto check = intern_atom(conn, "_NET_SUPPORTING_WM_CHECK");
  if (!check) return 0;
  auto on_root = read_property_u32_list(conn, conn.root(), *check, kAtomWindow);
  if (!on_root || on_root->empty()) return 0;
  // The check window names itself; a stale property left by a window manager that died does not.
  auto on_child = read_property_u32_list(conn, on_root->front(), *check, kAtomWindow);
  // The window named on the root must carry the same property pointing to itself. This also
  // rejects an id that now belongs to some unrelated window.
  if (!on_child || on_child->empty() || on_child->front() != on_root->front()) return 0;
  return on_root->front();
}

std::expected<DesktopFacts, std::string> read_desktop_facts(const X11Connection& conn) {
  DesktopFacts facts;
  auto atom = [&](std::string_view name) -> Atom {
    auto interned = intern_atom(conn, name);
    return interned ? *interned : 0;
  };
  if (atom("_NET_SUPPORTING_WM_CHECK") == 0) return std::unexpected(std::string(kNoX11Text));
  facts.check_window = window_manager_check_window(conn);
  if (facts.check_window != 0) {
    std::string name;
    if (auto reply = get_property(conn, facts.check_window, conn.atoms().net_wm_name, conn.atoms().utf8_string,
                                  kNameLongLength)) {
      name = decode_title_bytes(std::string_view(reinterpret_cast<const char*>(reply->value.data()), reply->value.size()));
    }
    facts.window_manager = name;
  }
  auto supported = read_property_u32_list(conn, conn.root(), atom("_NET_SUPPORTED"), kAtomAtom);
  if (supported) {
    auto lists = [&](Atom wanted) { return wanted != 0 && std::ranges::find(*supported, wanted) != supported->end(); };
    facts.client_list = lists(conn.atoms().net_client_list);
    facts.iconify = lists(conn.atoms().net_wm_state_hidden) || lists(atom("_NET_WM_ACTION_MINIMIZE"));
    facts.always_on_top = lists(conn.atoms().net_wm_state_above);
  }
  const auto display = x11_display_name();
  const int screen = display ? display->screen : 0;
  facts.compositing = has_selection_owner(conn, atom("_NET_WM_CM_S" + std::to_string(screen)));
  return facts;
}

}  // namespace pavrin_lib::platform::xcb
