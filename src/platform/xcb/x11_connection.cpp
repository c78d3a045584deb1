// Opening, owning and closing the per-command link to the X server.
#include "platform/xcb/x11_connection.hpp"

#include <array>
#include <utility>

#include "platform/xcb/xcb_requests.hpp"

namespace pavrin_lib::platform::xcb {

// Takes over the link, which the destructor will disconnect. Root and atoms may still be
// placeholders, as they are while open_x11_connection is at work.
X11Connection::X11Connection(xcb_connection_t* link, WindowId root, X11Atoms atoms) noexcept
    : link_(link), root_(root), atoms_(atoms) {}

// The source is left with a null link, so only one of the two objects ever disconnects. Its root
// and atoms stay behind but are of no use without a link.
X11Connection::X11Connection(X11Connection&& other) noexcept
    : link_(std::exchange(other.link_, nullptr)),
      root_(other.root_),
      atoms_(other.atoms_),
      workspace_atoms_(other.workspace_atoms_),
      io_error_(other.io_error_) {}

X11Connection& X11Connection::operator=(X11Connection&& other) noexcept {
  // Without this test a self-move would disconnect the link and then keep the dangling pointer.
  if (this != &other) {
    if (link_ != nullptr) xcb_disconnect(link_);
    link_ = std::exchange(other.link_, nullptr);
    root_ = other.root_;
    atoms_ = other.atoms_;
    workspace_atoms_ = other.workspace_atoms_;
    io_error_ = other.io_error_;
  }
  return *this;
}

X11Connection::~X11Connection() {
  // Also right for the error objects xcb_connect returns: xcb_disconnect leaves those alone.
  if (link_ != nullptr) xcb_disconnect(link_);
}

std::expected<void, std::string> X11Connection::flush() const {
  if (auto flushed = flush_output(*this); !flushed) return failure_text(flushed.error());
  return {};
}

// Root and atoms are filled in only after the link and screen have been checked, because
// intern_atom already needs a working connection.
std::expected<X11Connection, std::string> open_x11_connection() {
  int screen_number = 0;
  // Owns the link from here on, so it is closed on every path below.
  X11Connection conn(xcb_connect(nullptr, &screen_number), 0, {});
  // xcb_connect returns an object even when it fails, so the outcome has to be asked for and a
  // null test would miss it.
  const int link_error = xcb_connection_has_error(conn.link_);
  // xcb itself rejects a display name whose screen the server does not have.
  if (link_error == XCB_CONN_CLOSED_INVALID_SCREEN) return std::unexpected(std::string(kNoScreenText));
  if (link_error != 0) return std::unexpected(std::string(kNoX11Text));

  // The setup data belongs to the connection and must not be freed here.
  const xcb_setup_t* setup = xcb_get_setup(conn.link_);
  if (screen_number < 0 || screen_number >= xcb_setup_roots_length(setup)) {
    return std::unexpected(std::string(kNoScreenText));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  // Screen records vary in length and cannot be indexed, so the iterator steps through them:
  // display :0.1 gives screen 1 and takes one step.
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  conn.root_ = screens.data->root;

  X11Atoms& atoms = conn.atoms_;
  // The slots point into conn itself, so conn must not be moved until the loop has filled them.
  const std::array<std::pair<std::string_view, Atom*>, 11> wanted = {{
      {"_NET_CLIENT_LIST", &atoms.net_client_list},
      {"_NET_CLIENT_LIST_STACKING", &atoms.net_client_list_stacking},
      {"UTF8_STRING", &atoms.utf8_string},
      {"_NET_WM_NAME", &atoms.net_wm_name},
      {"_NET_WM_PID", &atoms.net_wm_pid},
      {"_NET_WM_STATE", &atoms.net_wm_state},
      {"_NET_WM_STATE_ABOVE", &atoms.net_wm_state_above},
      {"_NET_WM_STATE_HIDDEN", &atoms.net_wm_state_hidden},
      {"_NET_WM_WINDOW_OPACITY", &atoms.net_wm_window_opacity},
      {"WM_CHANGE_STATE", &atoms.wm_change_state},
      {"_NET_ACTIVE_WINDOW", &atoms.net_active_window},
  }};
  // One failed name gives up the whole connection, so a connection that is returned has every atom
  // in this table.
  for (const auto& [name, slot] : wanted) {
    auto atom = intern_atom(conn, name);
    if (!atom) return failure_text(atom.error());
    *slot = *atom;
  }
  // Moved into the result, which empties the local object; its destructor then leaves the link
  // open.
  return conn;
}

}  // namespace pavrin_lib::platform::xcb
