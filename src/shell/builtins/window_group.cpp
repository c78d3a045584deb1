// The "window" group: read-only queries about a window and its monitors, and toggle-maximise.

#include "shell/core/shell_core.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/call_target.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

Json position(int x, int y) { return Json{{"x", x}, {"y", y}}; }
Json size(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// Positions and sizes are answered in physical pixels, as the monitors report them.
Json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return Json(nullptr);
  GdkRectangle geometry{};
  GdkRectangle work_area{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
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
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

bool has_state(GtkWindow* window, GdkWindowState flag) { return (window_state(window) & flag) != 0; }

std::optional<CommandResult> query(WebWindow& target, std::string_view operation, const Args& args) {
  GtkWindow* window = target.gtk_window();
  GtkWidget* widget = GTK_WIDGET(window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  int scale = gtk_widget_get_scale_factor(widget);

  if (operation == "title") return Json(gtk_window_get_title(window) ? gtk_window_get_title(window) : "");
  if (operation == "theme") {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return Json(dark ? "dark" : "light");
  }
  if (operation == "scale_factor") return Json(scale);
  if (operation == "inner_position") {
    int x = 0, y = 0;
    if (gdk) gdk_window_get_origin(gdk, &x, &y);
    return position(x * scale, y * scale);
  }
  if (operation == "outer_position" || operation == "outer_size") {
    GdkRectangle frame{};
    if (gdk) gdk_window_get_frame_extents(gdk, &frame);
    if (operation == "outer_position") return position(frame.x * scale, frame.y * scale);
    return size(frame.width * scale, frame.height * scale);
  }
  if (operation == "inner_size") {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return size(width * scale, height * scale);
  }
  if (operation == "current_monitor") {
    return gdk ? monitor_json(gdk_display_get_monitor_at_window(display, gdk)) : Json(nullptr);
  }
  if (operation == "primary_monitor") return monitor_json(gdk_display_get_primary_monitor(display));
  if (operation == "available_monitors") {
    Json all = Json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return all;
  }
  if (operation == "monitor_from_point") {
    auto x = args.number("x");
    if (!x) return std::unexpected(x.error());
    auto y = args.number("y");
    if (!y) return std::unexpected(y.error());
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle g{};
      gdk_monitor_get_geometry(monitor, &g);
      int s = gdk_monitor_get_scale_factor(monitor);
      if (*x >= g.x * s && *x < (g.x + g.width) * s && *y >= g.y * s && *y < (g.y + g.height) * s) {
        return monitor_json(monitor);
      }
    }
    return Json(nullptr);
  }
  if (operation == "cursor_position") {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    return position(x * scale, y * scale);
  }
  if (operation == "is_visible") return Json(static_cast<bool>(gtk_widget_get_visible(widget)));
  if (operation == "is_focused") return Json(static_cast<bool>(gtk_window_is_active(window)));
  if (operation == "is_maximized") return Json(static_cast<bool>(gtk_window_is_maximized(window)));
  if (operation == "is_minimized") return Json(has_state(window, GDK_WINDOW_STATE_ICONIFIED));
  if (operation == "is_fullscreen") return Json(has_state(window, GDK_WINDOW_STATE_FULLSCREEN));
  if (operation == "is_decorated") return Json(static_cast<bool>(gtk_window_get_decorated(window)));
  if (operation == "is_resizable") return Json(static_cast<bool>(gtk_window_get_resizable(window)));
  if (operation == "is_maximizable") return Json(target.config().maximizable && gtk_window_get_resizable(window));
  if (operation == "is_minimizable") return Json(target.config().minimizable);
  if (operation == "is_closable") return Json(static_cast<bool>(gtk_window_get_deletable(window)));
  if (operation == "is_enabled") return Json(static_cast<bool>(gtk_widget_get_sensitive(widget)));
  if (operation == "is_always_on_top") return Json(has_state(window, GDK_WINDOW_STATE_ABOVE));
  if (operation == "toggle_maximize") {
    if (!target.config().maximizable || !gtk_window_get_resizable(window)) return Json(nullptr);
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return Json(nullptr);
  }
  return std::nullopt;
}

}  // namespace

std::optional<CommandResult> invoke_window_operation(CallContext& call, std::string_view operation, const Args& args) {
  if (operation == "list") return Json(call.core.window_labels());
  // Granted so a page written for several desktops can ask, but only other platforms have an answer.
  if (operation == "is_document_edited" || operation == "is_title_bar_transparent") {
    return std::unexpected(cat("这个平台不支持 window.", operation, "。"));
  }
  auto target = call_target_window(call, args, kWindowNotFound);
  if (!target) return std::unexpected(target.error());
  return query(**target, operation, args);
}

}  // namespace pavrin_lib::shell
