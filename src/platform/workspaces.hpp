// The window manager's workspaces (EWMH desktops): which one the user is on, what they are called,
// where a window is, and whether a window the window manager took off the screen is still open.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_control.hpp"
#include "platform/window_info.hpp"
#include "platform/x11_connection.hpp"

namespace pavrin_lib::platform {

// The _NET_WM_DESKTOP of a window shown on every workspace.
inline constexpr std::uint32_t kAllWorkspaces = 0xFFFFFFFF;

struct WorkspaceAtoms {
  Atom wm_desktop = 0;          // _NET_WM_DESKTOP
  Atom current_desktop = 0;     // _NET_CURRENT_DESKTOP
  Atom number_of_desktops = 0;  // _NET_NUMBER_OF_DESKTOPS
  Atom desktop_names = 0;       // _NET_DESKTOP_NAMES
  Atom wm_state = 0;            // WM_STATE
};

struct Workspaces {
  WorkspaceAtoms atoms;
  // None when the window manager keeps no workspaces (or says nothing about them).
  std::optional<std::uint32_t> current;
  std::uint32_t count = 0;
  // As many as the window manager named, which may be fewer than `count`.
  std::vector<std::string> names;
  // _NET_SUPPORTED lists _NET_WM_STATE_HIDDEN, so a window without that state is not iconified.
  bool marks_iconified = false;

  // The workspace's name; none when it has no name or an empty one.
  std::optional<std::string> name_of(std::uint32_t desktop) const;
  // Whether a window with this _NET_WM_DESKTOP is on a workspace the user is not on.
  bool elsewhere(std::optional<std::uint32_t> desktop) const;
};

// _NET_DESKTOP_NAMES: UTF-8 texts, each ended by a zero byte (the last one's may be missing).
std::vector<std::string> split_desktop_names(std::string_view bytes);

// Round trips on the given connection; workspace hints that cannot be read count as missing, only
// interning the atoms can fail.
std::expected<Workspaces, std::string> read_workspaces(const X11Connection& conn);

// The window's _NET_WM_DESKTOP as it is (kAllWorkspaces included); none when unset or unreadable.
std::optional<std::uint32_t> window_desktop(const X11Connection& conn, const Workspaces& workspaces, WindowId window);

// The record's workspace fields, from the window's _NET_WM_DESKTOP.
void note_workspace(WindowInfo& info, const Workspaces& workspaces, std::optional<std::uint32_t> desktop);

// Where an open window is. Most window managers unmap the windows of the workspaces not shown, so
// a window that is not viewable may still be open, on another workspace.
enum class Openness : std::uint8_t { NotOpen, OnScreen, Elsewhere };

// Viewable and not iconified: on the screen. Not viewable, but placed by the window manager on a
// workspace the user is not on, in WM_STATE NormalState (or IconicState, which some window managers
// give such windows, where they mark iconified windows with _NET_WM_STATE_HIDDEN), and not
// iconified: elsewhere. Fails only when the window's map state cannot be read (a closed window).
std::expected<Openness, std::string> window_openness(const X11Connection& conn, const Workspaces& workspaces,
                                                     WindowId window, std::optional<std::uint32_t> desktop);

// Whether a window the program hid is open again, brought back by the user through another program
// (a task list, a pager, wmctrl): open as window_openness says, and not merely caught between the two
// signs of a window manager that keeps minimised windows mapped (Iconic in WM_STATE, then
// _NET_WM_STATE_HIDDEN a moment later). Fails only when the window's map state cannot be read (a
// closed window).
std::expected<bool, std::string> shown_again(const X11Connection& conn, const Workspaces& workspaces, WindowId window);

// --- operations ---

// Iconifies a window that is on another workspace. Window managers that unmap such windows may
// already count them iconic and ignore WM_CHANGE_STATE (openbox does); they take the EWMH request
// for _NET_WM_STATE_HIDDEN instead, which is sent after it.
Result iconify_window_elsewhere(const X11Connection& conn, WindowId window);

// Asks the window manager to put the window on that workspace, as a task list does on the user's
// behalf (source indication 2).
Result move_to_workspace(const X11Connection& conn, const Workspaces& workspaces, WindowId window,
                         std::uint32_t desktop);

// Moves a window that is on another workspace to the user's, before it is shown there: a window the
// user restores comes to the user, as a task list brings it, rather than taking the user to it as a
// pager would. Nothing is sent for a window on the user's workspace, on every one, or of unknown place.
Result bring_to_current_workspace(const X11Connection& conn, const Workspaces& workspaces, WindowId window);

// Shows a hidden window again on the workspace it was hidden from, without taking the user there:
// back on that workspace first should it have moved (while it still exists), then, when that is
// not the user's, un-iconified where it is (_NET_WM_STATE_HIDDEN removed; a map request would ask
// the window manager to bring it to the user) and mapped. Nothing is activated. Answers whether the
// window is now on the user's workspace (or every one, or the window manager keeps none), where the
// caller may activate it; fails only when a request cannot be sent.
std::expected<bool, std::string> show_where_hidden(const X11Connection& conn, const Workspaces& workspaces,
                                                   WindowId window, std::optional<std::uint32_t> hidden_from);

}  // namespace pavrin_lib::platform
