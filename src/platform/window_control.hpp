// The window-control interface: enumeration, inspection and changes of other programs' windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_id.hpp"
#include "platform/window_info.hpp"
#include "platform/x11_connection.hpp"

namespace pavrin_lib::platform {

using Result = std::expected<void, std::string>;

inline constexpr std::string_view kNoClientListText = "X11 窗口管理器没有提供 EWMH 窗口列表。";
inline constexpr std::string_view kSelectedWindowClosedText = "所选窗口已经关闭，请刷新列表。";
inline constexpr std::string_view kWindowClosedText = "窗口已经关闭，请刷新列表。";

// --- enumeration and inspection ---

// Opens (and closes) a connection of its own; sorted by title; the program's own windows left out.
std::expected<std::vector<WindowInfo>, std::string> list_client_windows();

std::expected<WindowInfo, std::string> inspect_window(const X11Connection& conn, WindowId window);

std::expected<std::vector<std::uint32_t>, std::string> read_property_u32_list(
    const X11Connection& conn, WindowId window, Atom property, Atom type);

bool window_has_state(const X11Connection& conn, WindowId window, Atom state);

std::expected<MapState, std::string> get_window_map_state(const X11Connection& conn, WindowId window);

bool window_exists(const X11Connection& conn, WindowId window);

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

// --- operations ---

Result send_client_message(const X11Connection& conn, WindowId window, Atom type,
                           std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                           std::uint32_t d4);

Result iconify_window(const X11Connection& conn, WindowId window);
// A window manager carries out an iconify request after it has been answered, in its own way: most
// unmap the window, some (Mutter, Muffin) keep it mapped and only mark it Iconic in WM_STATE and
// _NET_WM_STATE_HIDDEN, and some (i3) announce hiding but ignore the request. One it had already
// unmapped because it is on another workspace is only marked _NET_WM_STATE_HIDDEN. Commands that hide
// watch the window first and await the first of those signs after, so that their answer tells the
// truth (a window manager that gives two signs may give the second a moment later). A window that
// closed counts as done.
inline constexpr std::chrono::milliseconds kIconifyPatience{1000};
void watch_hiding(const X11Connection& conn, WindowId window);
// The windows of `windows` that still show after `limit`.
std::vector<WindowId> await_hidden(const X11Connection& conn, std::vector<WindowId> windows,
                                   std::chrono::milliseconds limit);

// Whether the window manager lets the user minimise the window: its _NET_WM_ALLOWED_ACTIONS names
// _NET_WM_ACTION_MINIMIZE, or the window manager keeps no such list for it. A window manager that
// refuses one window (a dialog attached to its parent) has not ignored iconifying as such.
bool window_may_iconify(const X11Connection& conn, WindowId window);

// A server time; 0 is CurrentTime, which window managers weigh as "no time known".
using Timestamp = std::uint32_t;
inline constexpr Timestamp kCurrentTime = 0;
// The server's time now, read from the notification of an empty change to a window of our own, so
// that window managers that order requests by time see the command as newer than the user's last
// input; kCurrentTime when it cannot be read.
Timestamp server_time(const X11Connection& conn);

// _NET_ACTIVE_WINDOW as a task list sends it: the user asked for the window through us.
Result activate_window(const X11Connection& conn, WindowId window, Timestamp time);

Result set_window_above(const X11Connection& conn, WindowId window, bool above);

// MapWindow confirmed (any failure: kWindowClosedText), then activate_window, then flush.
Result show_hidden_window(const X11Connection& conn, WindowId window, Timestamp time);

// The unconfirmed MapWindow whose reply and error are discarded; fails only when it cannot be sent.
Result send_map_window_quietly(const X11Connection& conn, WindowId window);

// send_map_window_quietly, then (only if it was sent) activate_window.
Result show_window_quietly(const X11Connection& conn, WindowId window, Timestamp time);

std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(const X11Connection& conn,
                                                                              WindowId window);

inline constexpr std::string_view kOpacityOutOfRangeText = "透明度必须是 0 到 100 之间的整数。";

// percent 0..100; larger values fail with kOpacityOutOfRangeText before any request.
Result apply_window_opacity(const X11Connection& conn, WindowId window, std::uint32_t percent);

// Writes the saved value back, or deletes the property when none was saved.
Result reset_window_opacity(const X11Connection& conn, WindowId window, std::optional<std::uint32_t> saved);

// percent × 0xFFFFFFFF / 100 rounded to nearest, halves up (percent must be 0..100).
std::uint32_t opacity_value(std::uint32_t percent);

}  // namespace pavrin_lib::platform
