// A short-lived connection to the X server with the atoms every window operation needs.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/window_id.hpp"

// Only the xcb layer sees xcb's definitions.
struct xcb_connection_t;

namespace pavrin_lib::platform::xcb {

using Atom = std::uint32_t;

inline constexpr std::string_view kNoX11Text =
    "Linux 窗口控制需要 X11/XWayland 和支持 EWMH 的窗口管理器；Wayland 原生窗口不可由其他客户端控制。";
inline constexpr std::string_view kNoScreenText = "无法读取 X11 屏幕信息。";

// Predefined atoms of the core protocol, used by number.
inline constexpr Atom kAnyPropertyType = 0;
inline constexpr Atom kAtomAtom = 4;
inline constexpr Atom kAtomCardinal = 6;
inline constexpr Atom kAtomWindow = 33;
inline constexpr Atom kAtomWmName = 39;

// Interned in exactly this order when a connection opens.
struct X11Atoms {
  Atom net_client_list = 0;
  Atom net_client_list_stacking = 0;
  Atom utf8_string = 0;
  Atom net_wm_name = 0;
  Atom net_wm_pid = 0;
  Atom net_wm_state = 0;
  Atom net_wm_state_above = 0;
  Atom net_wm_state_hidden = 0;
  Atom net_wm_window_opacity = 0;
  Atom wm_change_state = 0;
  Atom net_active_window = 0;
};

// The workspace atoms, interned by read_workspaces on the connection it reads with. Zero until then:
// every workspace property then reads as missing, as on a window manager that keeps none.
struct WorkspaceAtoms {
  Atom wm_desktop = 0;          // _NET_WM_DESKTOP
  Atom current_desktop = 0;     // _NET_CURRENT_DESKTOP
  Atom number_of_desktops = 0;  // _NET_NUMBER_OF_DESKTOPS
  Atom desktop_names = 0;       // _NET_DESKTOP_NAMES
  Atom wm_state = 0;            // WM_STATE
};

// Owns the link to the server; dropping it closes the socket.
class X11Connection {
 public:
  X11Connection(xcb_connection_t* link, WindowId root, X11Atoms atoms) noexcept;
  X11Connection(X11Connection&& other) noexcept;
  X11Connection& operator=(X11Connection&& other) noexcept;
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;
  ~X11Connection();

  xcb_connection_t* link() const noexcept { return link_; }
  WindowId root() const noexcept { return root_; }
  const X11Atoms& atoms() const noexcept { return atoms_; }
  const WorkspaceAtoms& workspace_atoms() const noexcept { return workspace_atoms_; }
  void remember_workspace_atoms(const WorkspaceAtoms& atoms) const noexcept { workspace_atoms_ = atoms; }

  // Pushes buffered requests to the server; a failure is the connection-level text.
  std::expected<void, std::string> flush() const;

  // The operating system's error code of the I/O failure that broke the link, kept because later
  // requests on the broken link no longer see it (0 until one was seen). Written by the request helpers.
  int io_error() const noexcept { return io_error_; }
  void remember_io_error(int code) const noexcept {
    if (io_error_ == 0) io_error_ = code;
  }

 private:
  friend std::expected<X11Connection, std::string> open_x11_connection();

  xcb_connection_t* link_ = nullptr;
  WindowId root_ = 0;
  X11Atoms atoms_{};
  mutable WorkspaceAtoms workspace_atoms_{};
  mutable int io_error_ = 0;
};

// Connects to $DISPLAY, checks the screen and interns the eleven atoms one at a time.
std::expected<X11Connection, std::string> open_x11_connection();

}  // namespace pavrin_lib::platform::xcb
