// The "window" group: read-only queries about a window and its monitors, toggle-maximise and focus.

#include <gdk/gdkx.h>

#include "shell/core/shell_core.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/call_target.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

// Answers a page's questions about a window and its monitors as JSON, toggles maximising and
// brings a window to the front. For most rows of kOperations, on_window finds the target window,
// gathers its GTK and GDK handles into a Queried and passes that to the row's function; is<> gives
// the yes-or-no readings the same signature. GTK and GDK measure in logical units, so each query
// multiplies by an integer scale factor before answering. list goes without a target window, since
// it covers them all.
constexpr std::string_view kGroup = "window";

// This helper and size only shape the object; callers pass values that are already scaled.
Json position(int x, int y) { return Json{{"x", x}, {"y", y}}; }
Json size(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// Positions and sizes are answered in physical pixels, as the monitors report them.
Json monitor_json(GdkMonitor* monitor) {
  // GDK may know no primary monitor, and that null becomes a JSON null here, so primary_monitor
  // can pass its result on unchecked.
  if (!monitor) return Json(nullptr);
  GdkRectangle geometry{};
  GdkRectangle work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  // The monitor's own factor is used, not the window's. With a factor of 2, a monitor at x 1920
  // that is 1920 by 1080 is reported at x 3840 with size 3840 by 2160.
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{
      {"name", model ? Json(model) : Json(nullptr)},
      {"position", position(geometry.x * scale, geometry.y * scale)},
      {"size", size(geometry.width * scale, geometry.height * scale)},
      {"workArea",
       Json{{"position", position(work_area.x * scale, work_area.y * scale)},
            {"size", size(work_area.width * scale, work_area.height * scale)}}},
      {"scaleFactor", scale},
  };
}

GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A widget has no GDK window until it is realized. No flags are set then, so minimized,
  // fullscreen and always_on_top answer false.
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

bool has_state(GtkWindow* window, GdkWindowState flag) { return (window_state(window) & flag) != 0; }

// The window a query is about, and what most queries read from it.
struct Queried {
  WebWindow& target;
  GtkWindow* window;
  GtkWidget* widget;
  // Null while the widget is not realized, so a query has to test it before handing it to GDK.
  GdkWindow* gdk;
  GdkDisplay* display;
  int scale;
};

using Query = CommandResult (*)(const Queried& on, const Args& args);

// The queries about the window the call names, or the caller's own.
template <Query query>
CommandResult on_window(CallContext& call, const Args& args) {
  auto target = call_target_window(call, args, kWindowNotFound);
  if (!target) return std::unexpected(target.error());
  GtkWindow* window = (*target)->gtk_window();
  GtkWidget* widget = GTK_WIDGET(window);
  // The Queried is a temporary that lives only for this call, so a query must not keep a reference
  // to it.
  return query(Queried{**target, window, widget, gtk_widget_get_window(widget), gtk_widget_get_display(widget),
                       gtk_widget_get_scale_factor(widget)},
               args);
}

CommandResult list(CallContext& call, const Args&) { return Json(call.core.window_labels()); }

CommandResult title(const Queried& on, const Args&) {
  // GTK returns null for a window that never got a title, which is answered as an empty string.
  return Json(gtk_window_get_title(on.window) ? gtk_window_get_title(on.window) : "");
}

CommandResult theme(const Queried&, const Args&) {
  // g_object_get writes through an untyped pointer, so the variable has to be a gboolean; a bool
  // would be too small. The setting belongs to the whole program, so the answer is the same
  // whichever window is named.
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return Json(dark ? "dark" : "light");
}

CommandResult scale_factor(const Queried& on, const Args&) { return Json(on.scale); }

CommandResult inner_position(const Queried& on, const Args&) {
  int x = 0, y = 0;
  // The origin is the top left corner of the GDK window on the screen, without the frame a window
  // manager adds. It stays 0, 0 while there is no GDK window.
  if (on.gdk) gdk_window_get_origin(on.gdk, &x, &y);
  return position(x * on.scale, y * on.scale);
}

GdkRectangle frame_of(const Queried& on) {
  GdkRectangle frame{};
  // The extents include the window manager's title bar and borders, which is what sets the outer
  // queries apart from the inner ones. Without a GDK window the rectangle stays empty, so position
  // and size are all zeros.
  if (on.gdk) gdk_window_get_frame_extents(on.gdk, &frame);
  return frame;
}

CommandResult outer_position(const Queried& on, const Args&) {
  GdkRectangle frame = frame_of(on);
  return position(frame.x * on.scale, frame.y * on.scale);
}

CommandResult outer_size(const Queried& on, const Args&) {
  GdkRectangle frame = frame_of(on);
  return size(frame.width * on.scale, frame.height * on.scale);
}

CommandResult inner_size(const Queried& on, const Args&) {
  int width = 0, height = 0;
  // Asks GTK rather than GDK, so this works without a GDK window, unlike outer_size.
  gtk_window_get_size(on.window, &width, &height);
  return size(width * on.scale, height * on.scale);
}

CommandResult current_monitor(const Queried& on, const Args&) {
  // The lookup needs a GDK window, so an unrealized window answers null instead of a monitor.
  return on.gdk ? monitor_json(gdk_display_get_monitor_at_window(on.display, on.gdk)) : Json(nullptr);
}

CommandResult primary_monitor(const Queried& on, const Args&) {
  return monitor_json(gdk_display_get_primary_monitor(on.display));
}

CommandResult available_monitors(const Queried& on, const Args&) {
  Json all = Json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(on.display); ++i) {
    all.push_back(monitor_json(gdk_display_get_monitor(on.display, i)));
  }
  return all;
}

CommandResult monitor_from_point(const Queried& on, const Args& args) {
  auto x = args.number("x");
  if (!x) return std::unexpected(x.error());
  auto y = args.number("y");
  if (!y) return std::unexpected(y.error());
  for (int i = 0; i < gdk_display_get_n_monitors(on.display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(on.display, i);
    GdkRectangle g{};
    gdk_monitor_get_geometry(monitor, &g);
    int s = gdk_monitor_get_scale_factor(monitor);
    // The point is compared in the same scaled pixels that monitor_json reports. Left and top
    // edges belong to the monitor, right and bottom ones do not: at factor 1, a monitor at x 0
    // with width 1920 holds 1919 but not 1920, which falls to a neighbour starting there. When
    // monitors overlap, as in mirroring, the first match wins.
    if (*x >= g.x * s && *x < (g.x + g.width) * s && *y >= g.y * s && *y < (g.y + g.height) * s) {
      return monitor_json(monitor);
    }
  }
  return Json(nullptr);
}

CommandResult cursor_position(const Queried& on, const Args&) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(on.display));
  int x = 0, y = 0;
  // A seat may have no pointer, in which case the answer is 0, 0.
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  return position(x * on.scale, y * on.scale);
}

// The yes-or-no queries, each a reading of the window.
template <bool (*reading)(const Queried& on)>
CommandResult is(const Queried& on, const Args&) {
  // Wraps a plain bool function as a Query, so that on_window can take it as its template
  // argument.
  return Json(reading(on));
}

// This is the widget's own flag; minimising does not clear it, so a minimised window still counts
// as visible.
bool visible(const Queried& on) { return gtk_widget_get_visible(on.widget); }
bool focused(const Queried& on) { return gtk_window_is_active(on.window); }
bool maximized(const Queried& on) { return gtk_window_is_maximized(on.window); }
bool minimized(const Queried& on) { return has_state(on.window, GDK_WINDOW_STATE_ICONIFIED); }
bool fullscreen(const Queried& on) { return has_state(on.window, GDK_WINDOW_STATE_FULLSCREEN); }
bool decorated(const Queried& on) { return gtk_window_get_decorated(on.window); }
bool resizable(const Queried& on) { return gtk_window_get_resizable(on.window); }
// Both conditions must hold: a window configured as maximizable answers false while it cannot be
// resized. toggle_maximize relies on the same test.
bool maximizable(const Queried& on) { return on.target.config().maximizable && gtk_window_get_resizable(on.window); }
bool minimizable(const Queried& on) { return on.target.config().minimizable; }
bool closable(const Queried& on) { return gtk_window_get_deletable(on.window); }
bool enabled(const Queried& on) { return gtk_widget_get_sensitive(on.widget); }
bool always_on_top(const Queried& on) { return has_state(on.window, GDK_WINDOW_STATE_ABOVE); }

CommandResult toggle_maximize(const Queried& on, const Args&) {
  // A window that may not be maximised is left alone without an error, so the page gets the same
  // null as after a real change. This also holds for one that is already maximised.
  if (!maximizable(on)) return Json(nullptr);
  if (gtk_window_is_maximized(on.window)) {
    // Both calls are requests to the window manager and may take effect later, so the answer does
    // not report a new state.
    gtk_window_unmaximize(on.window);
  } else {
    gtk_window_maximize(on.window);
  }
  return Json(nullptr);
}

// Given the server's time now rather than the last user event's: the page asks after its own
// commands activated other windows, and a window manager that weighs focus requests by their time
// (openbox, KWin) would leave those windows on top of an older request.
CommandResult focus(const Queried& on, const Args&) {
  // The server time can only be asked of an X11 window, so the type is tested before the call. On
  // another backend, or before the window is realized, GDK_CURRENT_TIME stands in.
  const guint32 now = on.gdk && GDK_IS_X11_WINDOW(on.gdk) ? gdk_x11_get_server_time(on.gdk) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(on.window, now);
  return Json(nullptr);
}

// Read-only queries, toggle-maximise and focus only.
const Operation kOperations[] = {
    {"list", true, list},
    {"title", true, on_window<title>},
    {"theme", true, on_window<theme>},
    {"scale_factor", true, on_window<scale_factor>},
    {"inner_position", true, on_window<inner_position>},
    {"outer_position", true, on_window<outer_position>},
    {"inner_size", true, on_window<inner_size>},
    {"outer_size", true, on_window<outer_size>},
    {"current_monitor", true, on_window<current_monitor>},
    {"primary_monitor", true, on_window<primary_monitor>},
    {"available_monitors", true, on_window<available_monitors>},
    {"monitor_from_point", true, on_window<monitor_from_point>},
    {"cursor_position", true, on_window<cursor_position>},
    {"is_visible", true, on_window<is<visible>>},
    {"is_focused", true, on_window<is<focused>>},
    {"is_maximized", true, on_window<is<maximized>>},
    {"is_minimized", true, on_window<is<minimized>>},
    {"is_fullscreen", true, on_window<is<fullscreen>>},
    {"is_decorated", true, on_window<is<decorated>>},
    {"is_resizable", true, on_window<is<resizable>>},
    {"is_maximizable", true, on_window<is<maximizable>>},
    {"is_minimizable", true, on_window<is<minimizable>>},
    {"is_closable", true, on_window<is<closable>>},
    {"is_enabled", true, on_window<is<enabled>>},
    {"is_always_on_top", true, on_window<is<always_on_top>>},
    {"toggle_maximize", true, on_window<toggle_maximize>},
    {"is_document_edited", true, other_platforms_only},
    {"is_title_bar_transparent", true, other_platforms_only},
    {"show", false, nullptr},
    {"hide", false, nullptr},
    {"close", false, nullptr},
    {"destroy", false, nullptr},
    {"center", false, nullptr},
    {"set_size", false, nullptr},
    {"set_min_size", false, nullptr},
    {"set_max_size", false, nullptr},
    {"set_position", false, nullptr},
    {"set_always_on_top", false, nullptr},
    {"set_always_on_bottom", false, nullptr},
    {"minimize", false, nullptr},
    {"unminimize", false, nullptr},
    {"maximize", false, nullptr},
    {"unmaximize", false, nullptr},
    {"set_title", false, nullptr},
    {"set_focus", true, on_window<focus>},
    {"set_fullscreen", false, nullptr},
    {"set_decorations", false, nullptr},
    {"set_resizable", false, nullptr},
    {"set_icon", false, nullptr},
    {"set_skip_taskbar", false, nullptr},
    {"set_enabled", false, nullptr},
    {"set_content_protected", false, nullptr},
    {"start_dragging", false, nullptr},
    {"request_user_attention", false, nullptr},
};

}  // namespace

// The name and the table both have static storage, so they outlive any group returned from here.
OperationGroup window_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
