// Creating a window from its configuration, its start state, requests and its GTK events.
#include "shell/web/web_window.hpp"
#include "shell/core/text_cat.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/core/shell_core.hpp"
#include "shell/web/navigation_guard.hpp"
#include "shell/web/page_origin.hpp"
#include "shell/web/screen_fit.hpp"
#include "shell/web/web_context.hpp"

namespace pavrin_lib::shell {

namespace {

// Builds a GTK toplevel around a WebKit view and turns its GTK signals into window events for the
// shell core. create() resolves the page address, configures the toplevel, joins bridge, view and
// navigation guard, connects the signals and starts the load; present_initially() shows the result
// afterwards. The signal handlers get the object as a raw pointer, so the destructor disconnects
// them. Destruction can begin in GTK or in the destructor, and destroyed_ keeps the second from
// repeating the first. Configured sizes are fractional and are rounded here to whole pixels.
int pixels(double logical) { return static_cast<int>(std::lround(logical)); }

// One given bound is enough to set a hint, and its missing partner gets a value that does not
// restrict: 0 for a minimum, G_MAXSHORT for a maximum. A max_width of 800 alone gives 800 by
// 32767.
void set_size_hints(GtkWindow* window, const WindowConfig& config) {
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = pixels(config.min_width.value_or(0));
    geometry.min_height = pixels(config.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width ? pixels(*config.max_width) : G_MAXSHORT;
    geometry.max_height = config.max_height ? pixels(*config.max_height) : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void set_icon(GtkWindow* window, const std::optional<Image>& icon) {
  // The pixels must be exactly four bytes each, or GdkPixbuf would read past the buffer: a 32 by
  // 32 icon needs 4096 bytes. Widening before multiplying keeps large dimensions from overflowing
  // int.
  if (!icon || icon->width <= 0 || icon->height <= 0 ||
      icon->rgba.size() != static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) {
    return;
  }
  // g_bytes_new copies the pixels and the pixbuf keeps a reference to that copy, so the icon does
  // not depend on the configuration's lifetime.
  GBytesPtr bytes(g_bytes_new(icon->rgba.data(), icon->rgba.size()));
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height,
                                                icon->width * 4));
  gtk_window_set_default_icon(pixbuf.get());
  gtk_window_set_icon(window, pixbuf.get());
}

// Without a display the list is empty, and fit_on_screen then leaves the place unchanged.
std::vector<ScreenArea> work_areas() {
  std::vector<ScreenArea> areas;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    // An empty area could otherwise be chosen as the nearest one and shrink the window to its
    // minimum.
    if (area.width > 0 && area.height > 0) areas.push_back({area.x, area.y, area.width, area.height});
  }
  return areas;
}

// Where the window was left, on the monitors there are now. Placed before it is first shown, so that
// the window manager takes the place as the user's (USPosition) and it never appears elsewhere first.
void place_as_left(GtkWindow* window, const WindowConfig& config, WindowPlace place) {
  const auto areas = work_areas();
  // The minimum is rounded as in set_size_hints, so the fitted size agrees with the hint GTK
  // enforces.
  place = fit_on_screen(place, areas, pixels(config.min_width.value_or(0)), pixels(config.min_height.value_or(0)));
  gtk_window_set_default_size(window, place.width, place.height);
  gtk_window_move(window, place.x, place.y);
}

void configure_toplevel(GtkWindow* window, const AppConfig& app, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, pixels(config.width), pixels(config.height));
  set_size_hints(window, config);
  // A remembered place wins over configured coordinates, and those win over centring. Coordinates
  // count only as a pair: x without y falls through to the centring choice. The place also
  // replaces the default size set above.
  if (config.place) {
    place_as_left(window, config, *config.place);
  } else if (config.x && config.y) {
    gtk_window_move(window, pixels(*config.x), pixels(*config.y));
  } else if (config.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_focus_on_map(window, config.focus);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  if (config.visible_on_all_workspaces) gtk_window_stick(window);
  set_icon(window, app.default_icon);
}

// Returns a new reference that the caller must adopt.
WebKitSettings* page_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The page is a list of text rows. Composited rendering with software GL kept a shown, idle
  // window busy and tripled the web process's memory; painting on the CPU scrolls such a page
  // just as smoothly.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace

// Only stores its arguments; create() carries out the steps that can fail, and until it has run
// window_ is empty.
WebWindow::WebWindow(ShellCore& core, WindowConfig config) : core_(core), config_(std::move(config)) {}

std::expected<std::unique_ptr<WebWindow>, std::string> WebWindow::create(ShellCore& core, const WindowConfig& config) {
  // Resolved before any GTK object exists, so a failure here leaves nothing to undo.
  auto url = page_url(core.config(), config);
  if (!url) return std::unexpected(cat("window ", config.label, ": ", url.error()));

  std::unique_ptr<WebWindow> self(new WebWindow(core, config));
  // GTK owns the reference gtk_window_new returns, so the object takes one of its own rather than
  // adopting that one.
  self->window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* window = self->window_.get();
  configure_toplevel(window, core.config(), config);

  WebContext& context = core.web_context();
  auto manager = adopt(webkit_user_content_manager_new());
  self->bridge_ = std::make_unique<Bridge>(core, config.label, manager.get());
  auto settings = adopt(page_settings());
  // The context, content manager and automation flag can be given only at construction, hence
  // g_object_new with properties. The manager must be the one the bridge was made with.
  self->view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                             manager.get(), "settings", settings.get(), "is-controlled-by-automation",
                                             context.automation() ? TRUE : FALSE, nullptr));
  self->bridge_->attach(self->view_);
  guard_navigation(core, self->view_);
  // The container takes over the view's floating reference; view_ stays a plain pointer, valid
  // only while the toplevel holds the view.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view_));

  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), self.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), self.get());
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), self.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), self.get());

  // Loading comes last, so the bridge, the navigation guard and the signal handlers are in place
  // before the page starts.
  webkit_web_view_load_uri(self->view_, url->c_str());
  return self;
}

WebWindow::~WebWindow() {
  if (!window_) return;
  // Disconnecting first keeps the gtk_widget_destroy below from calling on_destroy, which would
  // report to the core an object already being deleted.
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void WebWindow::present_initially() {
  GtkWindow* window = window_.get();
  // Showing a toplevel does not show its child, so the view is shown even when the window stays
  // hidden; a later show() then needs nothing more.
  gtk_widget_show(GTK_WIDGET(view_));
  // Requested before the window is mapped, so that it opens in this state instead of changing to
  // it in view.
  if (config_.maximized) gtk_window_maximize(window);
  if (config_.fullscreen) gtk_window_fullscreen(window);
  if (!config_.visible) return;
  if (config_.focus) {
    gtk_window_present(window);
  } else {
    gtk_widget_show(GTK_WIDGET(window));
  }
}

// Gives nothing before the window is realized, while it is unmapped, or in a state where position
// and size are not its normal ones.
std::optional<WindowPlace> WebWindow::place() const {
  GtkWindow* window = window_.get();
  GdkWindow* toplevel = gtk_widget_get_window(GTK_WIDGET(window));
  if (toplevel == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
  constexpr int kNotTheUsersPlace = GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED |
                                    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;
  if ((gdk_window_get_state(toplevel) & kNotTheUsersPlace) != 0) return std::nullopt;
  WindowPlace place;
  // The frame's corner, as gtk_window_move takes it, and the contents' size, as the default size is.
  gtk_window_get_position(window, &place.x, &place.y);
  gtk_window_get_size(window, &place.width, &place.height);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(toplevel, &frame);
  // The frame is never taken as smaller than the contents, because fit_on_screen uses the
  // difference as the border. Contents 800 wide in a frame reported as 790 give 800, a border of 0
  // and not -10.
  place.frame_width = std::max(frame.width, place.width);
  place.frame_height = std::max(frame.height, place.height);
  return place;
}

void WebWindow::show() { gtk_widget_show(GTK_WIDGET(window_.get())); }

void WebWindow::hide() { gtk_widget_hide(GTK_WIDGET(window_.get())); }

void WebWindow::minimize() { gtk_window_iconify(window_.get()); }

// A window that is already visible is left alone, whether iconified or not.
void WebWindow::minimize_if_hidden() {
  GtkWidget* widget = GTK_WIDGET(window_.get());
  if (gtk_widget_get_visible(widget)) return;
  // Asked for before mapping, the window is mapped in the iconic state (ICCCM initial_state).
  gtk_window_iconify(window_.get());
  gtk_widget_show(widget);
}

void WebWindow::unminimize() { gtk_window_deiconify(window_.get()); }

void WebWindow::focus() { gtk_window_present(window_.get()); }

// Goes straight to the "destroy" signal and on_destroy, without a delete-event, so no
// CloseRequested is delivered and nothing can keep the window.
void WebWindow::destroy() {
  // This object may be gone when gtk_widget_destroy returns; only the local reference is used.
  GtkWidget* widget = GTK_WIDGET(g_object_ref(window_.get()));
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  bool keep = window->core_.deliver_window_event(window->config_.label, WindowEventKind::CloseRequested);
  // TRUE stops GTK from destroying the window; FALSE lets it go on, which leads to on_destroy.
  return keep ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // Set before the core is told, since the destructor runs inside that call and must not destroy
  // the toplevel again. The label is copied because config_ goes away with the object.
  window->destroyed_ = true;
  std::string label = window->config_.label;
  // Last use of this object: the application deletes it here.
  window->core_.window_destroyed(label);
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->core_.deliver_window_event(window->config_.label, WindowEventKind::Focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->core_.deliver_window_event(window->config_.label, WindowEventKind::Unfocused);
  return FALSE;
}

// GTK reports moves and resizes in one event, so each is found by comparing with the last values.
// These start at 0: a first event at 0,0 sized 800 by 600 delivers Resized but not Moved.
gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  bool moved = event->x != window->last_x_ || event->y != window->last_y_;
  bool resized = event->width != window->last_width_ || event->height != window->last_height_;
  // Stored before delivery, so a configure event arising during a delivery is compared with the
  // current values.
  window->last_x_ = event->x;
  window->last_y_ = event->y;
  window->last_width_ = event->width;
  window->last_height_ = event->height;
  if (moved) window->core_.deliver_window_event(window->config_.label, WindowEventKind::Moved);
  if (resized) window->core_.deliver_window_event(window->config_.label, WindowEventKind::Resized);
  // FALSE lets GTK's own configure handling run, which the window's layout needs.
  return FALSE;
}

}  // namespace pavrin_lib::shell
