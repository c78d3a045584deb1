// Window control on one X11 connection: enumeration, inspection and changes of other programs'
// windows as ICCCM and EWMH define them. The xcb backend (xcb_window_control.hpp) carries out the
// window-control interface with these; nothing outside this folder calls them.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_facts.hpp"
#include "platform/window_control.hpp"
#include "platform/window_details.hpp"
#include "platform/window_id.hpp"
#include "platform/window_info.hpp"
#include "platform/workspaces.hpp"
#include "platform/xcb/x11_connection.hpp"

namespace pavrin_lib::platform::xcb {

inline constexpr std::string_view kNoClientListText = "X11 窗口管理器没有提供 EWMH 窗口列表。";

// --- enumeration and inspection ---

// Opens (and closes) a connection of its own; sorted by title; the program's own windows left out.
std::expected<std::vector<WindowInfo>, std::string> list_client_windows();

std::expected<WindowInfo, std::string> inspect_window(const X11Connection& conn, WindowId window);

std::expected<std::vector<std::uint32_t>, std::string> read_property_u32_list(
    const X11Connection& conn, WindowId window, Atom property, Atom type);

bool window_has_state(const X11Connection& conn, WindowId window, Atom state);

std::expected<MapState, std::string> get_window_map_state(const X11Connection& conn, WindowId window);

bool window_exists(const X11Connection& conn, WindowId window);

// WM_CLASS as the window has it now; none when it is missing or cannot be read.
std::optional<WindowClass> read_window_class(const X11Connection& conn, WindowId window);

// Fails with kSelectedWindowClosedText for a window that is gone; a property that cannot be read
// leaves its field empty.
std::expected<WindowDetails, std::string> describe_window(const X11Connection& conn, WindowId window,
                                                          std::uint32_t icon_size);

// --- what may be acted on ---

// Atoms naming the window types of panels and desktop backgrounds, interned on the caller's connection.
struct FurnitureAtoms {
  Atom window_type = 0;
  Atom dock = 0;
  Atom desktop = 0;
};

std::expected<FurnitureAtoms, std::string> intern_furniture_atoms(const X11Connection& conn);

// A panel (_NET_WM_WINDOW_TYPE_DOCK) or the desktop background (_NET_WM_WINDOW_TYPE_DESKTOP): task lists
// leave them out, and window managers ignore requests to iconify them. An unreadable type counts as neither.
bool is_desktop_furniture(const X11Connection& conn, const FurnitureAtoms& atoms, WindowId window);

// Whether the root's _NET_SUPPORTED names the hint; a window manager that does not announce a state does
// not carry out requests for it.
std::expected<bool, std::string> window_manager_supports(const X11Connection& conn, std::string_view hint);

// Whether the window manager lets the user minimise the window: its _NET_WM_ALLOWED_ACTIONS names
// _NET_WM_ACTION_MINIMIZE, or the window manager keeps no such list for it.
bool window_may_iconify(const X11Connection& conn, WindowId window);

// --- the desktop ---

// The window manager's _NET_SUPPORTING_WM_CHECK window, when it names itself; 0 otherwise.
WindowId window_manager_check_window(const X11Connection& conn);

// Round trips on the given connection; a hint that cannot be read counts as missing.
std::expected<DesktopFacts, std::string> read_desktop_facts(const X11Connection& conn);

// Round trips on the given connection, which keeps the workspace atoms for the calls below; workspace
// hints that cannot be read count as missing, only interning the atoms can fail.
std::expected<Workspaces, std::string> read_workspaces(const X11Connection& conn);

// The window's _NET_WM_DESKTOP as it is (kAllWorkspaces included); none when unset or unreadable.
std::optional<std::uint32_t> window_desktop(const X11Connection& conn, const Workspaces& workspaces, WindowId window);

// Fails only when the window's map state cannot be read (a closed window).
std::expected<Openness, std::string> window_openness(const X11Connection& conn, const Workspaces& workspaces,
                                                     WindowId window, std::optional<std::uint32_t> desktop);

// Whether a window the program hid is open again, brought back by the user through another program
// (a task list, a pager, wmctrl): open as window_openness says, and not merely caught between the two
// signs of a window manager that keeps minimised windows mapped (Iconic in WM_STATE, then
// _NET_WM_STATE_HIDDEN a moment later). Fails only when the window's map state cannot be read (a
// closed window).
std::expected<bool, std::string> shown_again(const X11Connection& conn, const Workspaces& workspaces, WindowId window);

// The server's time now, read from the notification of an empty change to a window of our own;
// kCurrentTime when it cannot be read.
Timestamp server_time(const X11Connection& conn);

// --- operations ---

Result send_client_message(const X11Connection& conn, WindowId window, Atom type,
                           std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                           std::uint32_t d4);

Result iconify_window(const X11Connection& conn, WindowId window);
// Our own event mask on the window, so that await_hidden sees what the window manager does with it.
void watch_hiding(const X11Connection& conn, WindowId window);
// The windows of `windows` that still show after `limit`.
std::vector<WindowId> await_hidden(const X11Connection& conn, std::vector<WindowId> windows,
                                   std::chrono::milliseconds limit);

// _NET_ACTIVE_WINDOW as a task list sends it: the user asked for the window through us.
Result activate_window(const X11Connection& conn, WindowId window, Timestamp time);

Result set_window_above(const X11Connection& conn, WindowId window, bool above);

// MapWindow confirmed (any failure: kWindowClosedText), then activate_window, then flush.
Result show_hidden_window(const X11Connection& conn, WindowId window, Timestamp time);

// The unconfirmed MapWindow whose reply and error are discarded; fails only when it cannot be sent.
Result send_map_window_quietly(const X11Connection& conn, WindowId window);

// send_map_window_quietly, then (only if it was sent) activate_window.
Result show_window_quietly(const X11Connection& conn, WindowId window, Timestamp time);

// Iconifies a window that is on another workspace. Window managers that unmap such windows may
// already count them iconic and ignore WM_CHANGE_STATE (openbox does); they take the EWMH request
// for _NET_WM_STATE_HIDDEN instead, which is sent after it.
Result iconify_window_elsewhere(const X11Connection& conn, WindowId window);

// Asks the window manager to put the window on that workspace, as a task list does on the user's
// behalf (source indication 2).
Result move_to_workspace(const X11Connection& conn, const Workspaces& workspaces, WindowId window,
                         std::uint32_t desktop);

// As WindowControl::bring_to_current_workspace and WindowControl::show_where_hidden say; a window
// shown elsewhere has _NET_WM_STATE_HIDDEN removed before it is mapped, since a map request would
// ask the window manager to bring it to the user.
Result bring_to_current_workspace(const X11Connection& conn, const Workspaces& workspaces, WindowId window);
std::expected<bool, std::string> show_where_hidden(const X11Connection& conn, const Workspaces& workspaces,
                                                   WindowId window, std::optional<std::uint32_t> hidden_from);

std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(const X11Connection& conn,
                                                                              WindowId window);

// percent 0..100; larger values fail with kOpacityOutOfRangeText before any request.
Result apply_window_opacity(const X11Connection& conn, WindowId window, std::uint32_t percent);

// Writes the saved value back, or deletes the property when none was saved.
Result reset_window_opacity(const X11Connection& conn, WindowId window, std::optional<std::uint32_t> saved);

}  // namespace pavrin_lib::platform::xcb
