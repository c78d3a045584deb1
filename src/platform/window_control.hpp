// The window-control interface: everything the commands, the exit pass and the journal replay ask of
// other programs' windows, whichever backend carries it out.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_facts.hpp"
#include "platform/window_details.hpp"
#include "platform/window_id.hpp"
#include "platform/window_info.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::platform {

using Result = std::expected<void, std::string>;

inline constexpr std::string_view kSelectedWindowClosedText = "所选窗口已经关闭，请刷新列表。";
inline constexpr std::string_view kWindowClosedText = "窗口已经关闭，请刷新列表。";
inline constexpr std::string_view kOpacityOutOfRangeText = "透明度必须是 0 到 100 之间的整数。";

// A window manager carries out an iconify request after it has been answered, in its own way: most
// unmap the window, some (Mutter, Muffin) keep it mapped and only mark it Iconic in WM_STATE and
// _NET_WM_STATE_HIDDEN, and some (i3) announce hiding but ignore the request. One it had already
// unmapped because it is on another workspace is only marked _NET_WM_STATE_HIDDEN. Commands that hide
// watch the window first and await the first of those signs after, so that their answer tells the
// truth (a window manager that gives two signs may give the second a moment later). A window that
// closed counts as done.
inline constexpr std::chrono::milliseconds kIconifyPatience{1000};

// A server time; 0 is CurrentTime, which window managers weigh as "no time known".
using Timestamp = std::uint32_t;
inline constexpr Timestamp kCurrentTime = 0;

// The states a window manager announces it carries out; one that does not announce a state does not
// carry out requests for it.
enum class WindowManagerFeature : std::uint8_t { Hiding, Above };

// One session with the window system, opened by a command (or the exit pass, or the journal replay)
// and closed when it ends; never shared between threads or kept between commands. Requests are
// answered in turn, and every change is confirmed by the server before it reports success.
class WindowControl {
 public:
  virtual ~WindowControl() = default;

  // --- the desktop ---

  // The window that is the desktop itself (the X root window), which nothing may act on.
  virtual bool is_root_window(WindowId window) const = 0;
  // The window the user works in now; 0 when none or it cannot be read.
  virtual WindowId active_window() = 0;
  // Workspace hints that cannot be read count as missing; fails only when the session cannot ask.
  virtual std::expected<Workspaces, std::string> read_workspaces() = 0;
  // A hint that cannot be read counts as missing.
  virtual std::expected<DesktopFacts, std::string> read_desktop_facts() = 0;
  // The window the running window manager names itself by (_NET_SUPPORTING_WM_CHECK); 0 without one.
  virtual WindowId window_manager_check_window() = 0;
  virtual std::expected<bool, std::string> window_manager_supports(WindowManagerFeature feature) = 0;
  // The token that tells this display server from a later one that reuses its display number, put
  // there by the first process of ours that claims it (two racing agree on one); it lives as long as
  // the server does. read_server_token answers none on a server no process of ours has claimed.
  virtual std::expected<std::string, std::string> claim_server_token() = 0;
  virtual std::expected<std::optional<std::string>, std::string> read_server_token() = 0;
  // The server's time now, so that window managers that order requests by time see the command as
  // newer than the user's last input; kCurrentTime when it cannot be read.
  virtual Timestamp server_time() = 0;
  // Pushes out what was sent without confirmation; a failure is the connection-level text.
  virtual Result flush() = 0;

  // --- one window ---

  // Fails with kSelectedWindowClosedText for a window that is gone.
  virtual std::expected<WindowInfo, std::string> inspect_window(WindowId window) = 0;
  // The process the window names (_NET_WM_PID); none when it does not tell or cannot be read.
  virtual std::optional<std::uint32_t> window_process_id(WindowId window) = 0;
  // WM_CLASS as the window has it now; none when it is missing or cannot be read.
  virtual std::optional<WindowClass> read_window_class(WindowId window) = 0;
  // Fails with kSelectedWindowClosedText for a window that is gone; a property that cannot be read
  // leaves its field empty.
  virtual std::expected<WindowDetails, std::string> describe_window(WindowId window, std::uint32_t icon_size) = 0;
  // Any failure counts as no.
  virtual bool window_exists(WindowId window) = 0;
  virtual std::expected<MapState, std::string> get_window_map_state(WindowId window) = 0;
  // Whether the window manager marks the window always on top, or hidden (iconified); an unreadable
  // state counts as no.
  virtual bool is_above(WindowId window) = 0;
  virtual bool is_marked_hidden(WindowId window) = 0;
  // A panel or the desktop background: task lists leave them out, and window managers ignore
  // requests to iconify them. Fails only when the session cannot ask; an unreadable type is neither.
  virtual std::expected<bool, std::string> is_desktop_furniture(WindowId window) = 0;
  // Whether the window manager lets the user minimise the window (or keeps no list of what it
  // allows). A window manager that refuses one window (a dialog attached to its parent) has not
  // ignored iconifying as such.
  virtual bool window_may_iconify(WindowId window) = 0;
  // The window's workspace as the window manager numbers it (kAllWorkspaces included); none when
  // unset or unreadable.
  virtual std::optional<std::uint32_t> window_workspace(const Workspaces& workspaces, WindowId window) = 0;
  // Where an open window is (workspaces.hpp); fails only when the map state cannot be read (a closed
  // window).
  virtual std::expected<Openness, std::string> window_openness(const Workspaces& workspaces, WindowId window,
                                                               std::optional<std::uint32_t> workspace) = 0;
  // Whether a window the program hid is open again, brought back by the user through another program
  // (a task list, a pager, wmctrl), and not merely between the two signs of a window manager that
  // keeps minimised windows mapped; fails only when the map state cannot be read (a closed window).
  virtual std::expected<bool, std::string> shown_again(const Workspaces& workspaces, WindowId window) = 0;

  // --- changes ---

  // Hiding, with the wait described at kIconifyPatience: watch first, then ask, then await. The
  // request for a window on another workspace is iconify_window_elsewhere.
  virtual void watch_hiding(WindowId window) = 0;
  virtual Result iconify_window(WindowId window) = 0;
  virtual Result iconify_window_elsewhere(WindowId window) = 0;
  // The windows of `windows` that still show after `limit`.
  virtual std::vector<WindowId> await_hidden(std::vector<WindowId> windows, std::chrono::milliseconds limit) = 0;

  // The activation a task list asks for: the user asked for the window through us.
  virtual Result activate_window(WindowId window, Timestamp time) = 0;
  virtual Result set_window_above(WindowId window, bool above) = 0;
  // Mapped again (any failure: kWindowClosedText), then activated, then flushed.
  virtual Result show_hidden_window(WindowId window, Timestamp time) = 0;
  // Mapped without confirmation (its failure discarded), then, only when that was sent, activated.
  virtual Result show_window_quietly(WindowId window, Timestamp time) = 0;
  // Moves a window that is on another workspace to the user's, before it is shown there: a window the
  // user restores comes to the user, as a task list brings it, rather than taking the user to it as a
  // pager would. Nothing is sent for a window on the user's workspace, on every one, or of unknown place.
  virtual Result bring_to_current_workspace(const Workspaces& workspaces, WindowId window) = 0;
  // Shows a hidden window again on the workspace it was hidden from, without taking the user there:
  // back on that workspace first should it have moved (while it still exists), then, when that is
  // not the user's, un-iconified where it is and mapped. Nothing is activated. Answers whether the
  // window is now on the user's workspace (or every one, or the window manager keeps none), where the
  // caller may activate it; fails only when a request cannot be sent.
  virtual std::expected<bool, std::string> show_where_hidden(const Workspaces& workspaces, WindowId window,
                                                             std::optional<std::uint32_t> hidden_from) = 0;

  // Opacity on the 32-bit scale compositing managers read (opacity_value); none: the window has none.
  virtual std::expected<std::optional<std::uint32_t>, std::string> read_window_opacity(WindowId window) = 0;
  // percent 0..100; larger values fail with kOpacityOutOfRangeText before any request.
  virtual Result apply_window_opacity(WindowId window, std::uint32_t percent) = 0;
  // Writes the saved value back, or removes the opacity when none was saved.
  virtual Result reset_window_opacity(WindowId window, std::optional<std::uint32_t> saved) = 0;
};

// The backend for the program's run, chosen once: KWin in a Wayland session where KWin answers on
// the session bus (every window, native and XWayland, as KWin manages it), the X server everywhere
// else (on a Wayland desktop without KWin, that is only XWayland's windows), except a Wayland
// compositor that lists its toplevels through zwlr_foreign_toplevel_manager_v1 (sway and other
// wlroots ones: native windows listed and activated, nothing hidden). While the scope lives
// the KWin backend stays loaded into KWin; it is unloaded when the scope goes, after the exit pass.
class WindowControlScope {
 public:
  virtual ~WindowControlScope() = default;
};
std::unique_ptr<WindowControlScope> begin_window_control();

enum class Backend : std::uint8_t { Xcb, KWin, Wlroots };
Backend window_control_backend();

// Told once per change that a backend reports itself (KWin's window events, a wlroots compositor's
// toplevel events), on a thread of the backend's; the X backend reports none, its desktop is watched
// by the desktop-watch facility.
class WindowEventsSubscription {
 public:
  virtual ~WindowEventsSubscription() = default;
};
std::unique_ptr<WindowEventsSubscription> listen_window_events(std::function<void()> changed);

// Opens a session with the backend the program uses (the one place that chooses it).
std::expected<std::unique_ptr<WindowControl>, std::string> open_window_control();

// The windows a user would call open, on every workspace, sorted by title, the program's own left
// out. Opens (and closes) a session of its own, even when its caller holds one.
std::expected<std::vector<WindowInfo>, std::string> list_client_windows();

// percent × 0xFFFFFFFF / 100 rounded to nearest, halves up (percent must be 0..100).
std::uint32_t opacity_value(std::uint32_t percent);

}  // namespace pavrin_lib::platform
