// Tray icons on AppIndicator: the native indicator, its icon file, menu and icon-event routing, the registry.
#include "shell/tray/tray_icon.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/bridge/event_bus.hpp"
#include "shell/core/gobject_ptr.hpp"
#include "shell/core/shell_core.hpp"
#include "shell/tray/appindicator_library.hpp"
#include "shell/tray/indicator_registration_check.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/menu/menu_native.hpp"
#include "shell/menu/menu_ui_thread.hpp"
#include "shell/tray/tray_icon_file.hpp"

namespace pavrin_lib::shell {

namespace {

std::string already_exists(std::string_view id) {
  return "标识为“" + shown_input(id) + "”的托盘图标已经存在。";
}

std::string plain_file_part(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  return out;
}

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

struct ActivateRoute {
  std::weak_ptr<TrayState> tray;
  std::string item_id;
};

constexpr std::pair<GdkScrollDirection, ScrollDirection> kScrollDirections[] = {
    {GDK_SCROLL_UP, ScrollDirection::Up},
    {GDK_SCROLL_DOWN, ScrollDirection::Down},
    {GDK_SCROLL_LEFT, ScrollDirection::Left},
    {GDK_SCROLL_RIGHT, ScrollDirection::Right},
};

}  // namespace

class TrayState : public std::enable_shared_from_this<TrayState> {
 public:
  TrayState(ShellHandle app, std::string tray_id, std::shared_ptr<const AppIndicatorLibrary> library)
      : app(std::move(app)), id(std::move(tray_id)), library_(std::move(library)) {}

  ~TrayState() {
    AppIndicatorLibrary::Indicator* indicator = indicator_;
    auto library = library_;
    auto menu = std::move(menu_);
    auto signals = std::move(signals_);
    std::shared_ptr<IndicatorRegistrationCheck> registration = std::move(registration_);
    gulong connection_handler = connection_handler_;
    gulong scroll_handler = scroll_handler_;
    GDBusConnection* bus = bus_.release();
    guint secondary_filter = secondary_filter_;
    std::string icon_path = icon_path_.value_or("");
    release_on_ui_thread(app, [indicator, library, menu = std::move(menu), signals = std::move(signals),
                               registration = std::move(registration), connection_handler, scroll_handler, bus,
                               secondary_filter, icon_path]() mutable {
      registration.reset();
      if (bus) {
        g_dbus_connection_remove_filter(bus, secondary_filter);
        g_object_unref(bus);
      }
      disconnect(signals);
      if (indicator) {
        g_signal_handler_disconnect(indicator, connection_handler);
        g_signal_handler_disconnect(indicator, scroll_handler);
        library->set_status(indicator, AppIndicatorLibrary::kPassive);
        g_object_unref(indicator);
      }
      menu.reset();  // after the indicator let go of it
      if (!icon_path.empty()) remove_tray_icon_file(icon_path);
    });
  }

  ShellHandle app;
  const std::string id;

  // UI thread: everything below that touches the indicator.
  void create_indicator() {
    watch_secondary_activation();
    make_indicator();
    std::weak_ptr<TrayState> weak = weak_from_this();
    registration_ = std::make_unique<IndicatorRegistrationCheck>(
        [weak] {
          // Without a menu the library does not register at all.
          auto tray = weak.lock();
          return !tray || tray->connected_ || !tray->menu_;
        },
        [weak] {
          if (auto tray = weak.lock()) tray->make_indicator_again();
        },
        [weak](bool present) {
          auto tray = weak.lock();
          if (!tray) return;
          // A watcher that left took its registrations with it; the next one is told anew.
          if (!present) tray->connected_ = false;
          tray->follow_host();
        });
  }

  void set_menu(TrayMenu menu) {
    library_->set_menu(indicator_, reinterpret_cast<_GtkMenu*>(GTK_MENU(menu.native()->menu)));
    auto old_signals = std::exchange(signals_, {});
    for (const auto& item : menu.native()->items()) {
      auto* route = new ActivateRoute{weak_from_this(), item->id};
      gulong handler = g_signal_connect_data(item->widget, "activate", G_CALLBACK(&TrayState::on_activate), route,
                                             &TrayState::free_route, GConnectFlags{});
      GtkWidget* widget = item->widget;
      g_object_ref(widget);
      signals_.emplace_back(widget, handler);
    }
    disconnect(old_signals);
    std::shared_ptr<MenuNative> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(menu_, menu.native());
    }
    // `old` goes here, on the UI thread, once the indicator holds the new menu.
  }

  std::expected<void, std::string> set_icon(const std::optional<Image>& image) {
    std::optional<std::string> path;
    if (image) {
      auto png = encode_png(*image);
      if (!png) return std::unexpected(png.error());
      const std::string name = "tray-" + std::to_string(getpid()) + "-" + plain_file_part(id) + "-" +
                               std::to_string(++icon_serial_);
      auto written = write_tray_icon_file(tray_icon_base_directory(), icon_folder(), name + ".png", *png);
      if (!written) return std::unexpected(written.error());
      path = *written;
      // Hosts cache icons by name, so every new picture gets a new name.
      icon_theme_path_ = written->substr(0, written->rfind('/'));
      icon_name_ = name;
    } else {
      icon_name_.clear();
    }
    apply_icon();
    std::optional<std::string> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(icon_path_, path);
    }
    if (old) remove_tray_icon_file(*old);
    return {};
  }

  void set_title(std::optional<std::string> title) {
    {
      std::lock_guard lock(mutex_);
      title_ = std::move(title);
    }
    apply_title();
  }

  // SNI hosts show the item's Title as its tooltip and read the icon's description aloud, so
  // both carry the tooltip text rather than the internal id.
  void set_tooltip(std::optional<std::string> tooltip) {
    {
      std::lock_guard lock(mutex_);
      tooltip_ = std::move(tooltip);
    }
    apply_tooltip();
  }

  void set_visible(bool visible) {
    visible_ = visible;
    library_->set_status(indicator_, visible ? AppIndicatorLibrary::kActive : AppIndicatorLibrary::kPassive);
    follow_host();
  }

  void set_show_menu_on_left_click(bool enabled) {
    std::lock_guard lock(mutex_);
    show_menu_on_left_click_ = enabled;
  }

  void set_handlers(TrayMenuHandler menu_handler, TrayIconEventHandler icon_handler, TrayHostHandler host_handler) {
    std::lock_guard lock(mutex_);
    menu_handler_ = std::move(menu_handler);
    icon_handler_ = std::move(icon_handler);
    host_handler_ = std::move(host_handler);
  }

  // Any thread.
  std::optional<TrayMenu> menu() const {
    std::lock_guard lock(mutex_);
    if (!menu_) return std::nullopt;
    return TrayMenu(menu_);
  }
  std::optional<std::string> tooltip() const {
    std::lock_guard lock(mutex_);
    return tooltip_;
  }
  std::optional<std::string> title() const {
    std::lock_guard lock(mutex_);
    return title_;
  }
  std::optional<std::string> icon_path() const {
    std::lock_guard lock(mutex_);
    return icon_path_;
  }
  bool show_menu_on_left_click() const {
    std::lock_guard lock(mutex_);
    return show_menu_on_left_click_;
  }
  bool shown_by_host() const {
    std::lock_guard lock(mutex_);
    return shown_by_host_;
  }

 private:
  using Signals = std::vector<std::pair<GtkWidget*, gulong>>;

  void make_indicator() {
    indicator_ = library_->new_indicator(id.c_str(), "", AppIndicatorLibrary::kApplicationStatus);
    connected_ = false;
    connection_handler_ = g_signal_connect_data(indicator_, "connection-changed",
                                                G_CALLBACK(&TrayState::on_connection_changed),
                                                new std::weak_ptr<TrayState>(weak_from_this()),
                                                &TrayState::free_weak_self, GConnectFlags{});
    scroll_handler_ = g_signal_connect_data(indicator_, "scroll-event", G_CALLBACK(&TrayState::on_scroll),
                                            new std::weak_ptr<TrayState>(weak_from_this()),
                                            &TrayState::free_weak_self, GConnectFlags{});
  }

  // Only for an indicator the watcher never saw: everything it shows is given to a new one.
  void make_indicator_again() {
    AppIndicatorLibrary::Indicator* old = std::exchange(indicator_, nullptr);
    g_signal_handler_disconnect(old, connection_handler_);
    g_signal_handler_disconnect(old, scroll_handler_);
    // After the failed attempt the library keeps a reference to the old indicator that it never
    // drops; disposing it takes its item off the bus, so the new one can use the same path. Our
    // reference stays too: the library's dispose must not run a second time, as a last unref
    // would make it.
    g_object_run_dispose(G_OBJECT(old));
    make_indicator();
    apply_icon();
    apply_title();
    apply_tooltip();
    if (menu_) library_->set_menu(indicator_, reinterpret_cast<_GtkMenu*>(GTK_MENU(menu_->menu)));
    set_visible(visible_);
    registration_->made_again();
  }

  // The icon's description is read aloud by hosts, so it carries the tooltip, not the internal id.
  void apply_icon() {
    if (!icon_name_.empty()) library_->set_icon_theme_path(indicator_, icon_theme_path_.c_str());
    auto description = tooltip().value_or("");
    library_->set_icon_full(indicator_, icon_name_.c_str(), description.c_str());
  }

  // SNI hosts show the item's Title as its tooltip.
  void apply_tooltip() {
    auto tooltip = this->tooltip();
    library_->set_title(indicator_, tooltip ? tooltip->c_str() : "");
    apply_icon();
  }

  void apply_title() {
    auto title = this->title();
    library_->set_label(indicator_, title ? title->c_str() : "", "");
  }

  static void on_connection_changed(AppIndicatorLibrary::Indicator*, gboolean connected, gpointer data) {
    auto tray = static_cast<std::weak_ptr<TrayState>*>(data)->lock();
    if (!tray) return;
    tray->connected_ = connected;
    if (connected && tray->registration_) tray->registration_->registered();
    tray->follow_host();
  }

  // A host shows the icon while a watcher is on the bus, holds the indicator's registration and
  // the indicator is active. Each change goes to the host handler and to the pages.
  void follow_host() {
    const bool shown = visible_ && connected_ && registration_ && registration_->watcher_present();
    TrayHostHandler handler;
    {
      std::lock_guard lock(mutex_);
      if (shown == shown_by_host_) return;
      shown_by_host_ = shown;
      handler = host_handler_;
    }
    try {
      if (handler) {
        TrayIcon tray(shared_from_this());
        handler(tray, shown);
      }
      if (auto core = app.core()) core->events().emit(kTrayHostEvent, std::nullopt, Json{{"id", id}, {"shown", shown}});
    } catch (const std::exception&) {
      // The failure stays with the handler or the event; the toolkit's loop goes on.
    } catch (...) {
    }
  }

  // Hosts send a middle click as the item's SecondaryActivate call. The library would only activate
  // a menu item for it, which nothing could tell from a selection, so the tray hears the call on the
  // bus: a filter on the session connection that the library shares sees each one (on the
  // connection's own thread), and the Id of the item at the call's path, asked of that item, says
  // whether it is this tray's.
  struct SecondaryActivateWatch {
    ShellHandle app;
    std::weak_ptr<TrayState> tray;
  };

  void watch_secondary_activation() {
    bus_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;  // no session bus: no host either
    secondary_filter_ = g_dbus_connection_add_filter(bus_.get(), &TrayState::filter_secondary_activation,
                                                     new SecondaryActivateWatch{app, weak_from_this()},
                                                     [](gpointer watch) { delete static_cast<SecondaryActivateWatch*>(watch); });
  }

  static GDBusMessage* filter_secondary_activation(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                                   gpointer data) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    const char* member = g_dbus_message_get_member(message);
    if (g_strcmp0(g_dbus_message_get_interface(message), kItemInterface) != 0 ||
        (g_strcmp0(member, "SecondaryActivate") != 0 && g_strcmp0(member, "XAyatanaSecondaryActivate") != 0)) {
      return message;
    }
    const auto* watch = static_cast<const SecondaryActivateWatch*>(data);
    try {
      watch->app.post([tray = watch->tray, path = std::string(g_dbus_message_get_path(message))] {
        if (auto state = tray.lock()) state->ask_item_id(path);
      });
    } catch (...) {
      // Out of memory on the bus's thread: this one middle click is lost.
    }
    return message;
  }

  void ask_item_id(const std::string& path) {
    g_dbus_connection_call(bus_.get(), g_dbus_connection_get_unique_name(bus_.get()), path.c_str(),
                           "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kItemInterface, "Id"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &TrayState::on_item_id,
                           new std::weak_ptr<TrayState>(weak_from_this()));
  }

  static void on_item_id(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<TrayState>> weak(static_cast<std::weak_ptr<TrayState>*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply) return;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool mine = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING);
    std::string id = mine ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    g_variant_unref(reply);
    auto tray = weak->lock();
    if (tray && mine && id == tray->id) tray->report_icon_event(TrayIconEvent{.kind = TrayIconEventKind::MiddleClick});
  }

  static void on_scroll(AppIndicatorLibrary::Indicator*, gint delta, GdkScrollDirection direction, gpointer data) {
    auto tray = static_cast<std::weak_ptr<TrayState>*>(data)->lock();
    if (!tray) return;
    auto found = std::ranges::find(kScrollDirections, direction, &std::pair<GdkScrollDirection, ScrollDirection>::first);
    if (found == std::end(kScrollDirections)) return;
    tray->report_icon_event(TrayIconEvent{.kind = TrayIconEventKind::Scroll, .delta = delta, .direction = found->second});
  }

  void report_icon_event(const TrayIconEvent& event) {
    TrayIconEventHandler handler;
    {
      std::lock_guard lock(mutex_);
      handler = icon_handler_;
    }
    if (!handler) return;
    try {
      TrayIcon tray(shared_from_this());
      handler(tray, event);
    } catch (const std::exception&) {
      // The handler's failure stays with the handler; the toolkit's loop goes on.
    } catch (...) {
    }
  }

  static void free_weak_self(gpointer data, GClosure*) { delete static_cast<std::weak_ptr<TrayState>*>(data); }

  std::string icon_folder() const {
    const std::string& identifier = app.config().identifier;
    return plain_file_part(identifier.empty() ? std::string("pavrin") : identifier) + "-tray-" +
           std::to_string(geteuid());
  }

  static void disconnect(Signals& signals) {
    for (auto& [widget, handler] : signals) {
      g_signal_handler_disconnect(widget, handler);
      g_object_unref(widget);
    }
    signals.clear();
  }

  static void free_route(gpointer route, GClosure*) { delete static_cast<ActivateRoute*>(route); }

  static void on_activate(GtkMenuItem*, gpointer data) {
    const auto* route = static_cast<const ActivateRoute*>(data);
    auto tray = route->tray.lock();
    if (!tray) return;
    TrayMenuHandler handler;
    {
      std::lock_guard lock(tray->mutex_);
      handler = tray->menu_handler_;
    }
    if (!handler) return;
    ShellHandle app = tray->app;
    std::string item_id = route->item_id;
    try {
      handler(app, item_id);
    } catch (const std::exception&) {
      // The handler's failure stays with the handler; the toolkit's loop goes on.
    } catch (...) {
    }
  }

  std::shared_ptr<const AppIndicatorLibrary> library_;
  AppIndicatorLibrary::Indicator* indicator_ = nullptr;
  gulong connection_handler_ = 0;
  gulong scroll_handler_ = 0;
  bool connected_ = false;  // the watcher accepted the indicator's registration
  std::unique_ptr<IndicatorRegistrationCheck> registration_;
  Signals signals_;
  unsigned icon_serial_ = 0;
  // What the indicator shows, for giving it to a new one.
  std::string icon_theme_path_;
  std::string icon_name_;
  bool visible_ = false;
  GObjectPtr<GDBusConnection> bus_;  // the session connection the library shares, while it has our filter
  guint secondary_filter_ = 0;

  mutable std::mutex mutex_;
  std::shared_ptr<MenuNative> menu_;
  std::optional<std::string> tooltip_;
  std::optional<std::string> title_;
  std::optional<std::string> icon_path_;
  bool show_menu_on_left_click_ = true;
  bool shown_by_host_ = false;
  TrayMenuHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
  TrayHostHandler host_handler_;
};

namespace {

// The program writes nothing to standard error but its fatal messages; the indicator libraries'
// complaints (no session bus, no tray host) change nothing the user could act on.
void quiet_indicator_logs() {
  auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
                                            G_LOG_LEVEL_DEBUG);
  for (const char* domain : {"libayatana-appindicator", "libappindicator", "LIBDBUSMENU-GLIB", "LIBDBUSMENU-GTK"}) {
    g_log_set_handler(domain, levels, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  }
}

// The application's trays, kept as a facility of the shell.
class TrayRegistry {
 public:
  std::shared_ptr<TrayState> find(std::string_view id) const {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(trays_, [&](const auto& tray) { return tray->id == id; });
    return found == trays_.end() ? nullptr : *found;
  }

  bool add(std::shared_ptr<TrayState> tray) {
    std::lock_guard lock(mutex_);
    if (std::ranges::any_of(trays_, [&](const auto& t) { return t->id == tray->id; })) return false;
    trays_.push_back(std::move(tray));
    return true;
  }

  std::shared_ptr<TrayState> remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(trays_, [&](const auto& tray) { return tray->id == id; });
    if (found == trays_.end()) return nullptr;
    auto tray = *found;
    trays_.erase(found);
    return tray;
  }

  std::expected<std::shared_ptr<const AppIndicatorLibrary>, std::string> library() {
    std::lock_guard lock(mutex_);
    if (!library_) {
      auto loaded = AppIndicatorLibrary::load();
      if (!loaded) return std::unexpected(loaded.error());
      library_ = *loaded;
      quiet_indicator_logs();
    }
    return library_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<TrayState>> trays_;
  std::shared_ptr<const AppIndicatorLibrary> library_;
};

std::shared_ptr<TrayRegistry> registry_of(const ShellHandle& app) { return app.facility<TrayRegistry>(); }

}  // namespace

TrayIcon::TrayIcon(std::shared_ptr<TrayState> state) : state_(std::move(state)) {}

const std::string& TrayIcon::id() const { return state_->id; }
ShellHandle& TrayIcon::app() { return state_->app; }

std::expected<void, std::string> TrayIcon::set_menu(TrayMenu menu) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() -> std::expected<void, std::string> {
    state->set_menu(std::move(menu));
    return {};
  });
}

std::optional<TrayMenu> TrayIcon::menu() const { return state_->menu(); }

std::expected<void, std::string> TrayIcon::set_tooltip(std::optional<std::string> tooltip) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() -> std::expected<void, std::string> {
    state->set_tooltip(std::move(tooltip));
    return {};
  });
}

std::optional<std::string> TrayIcon::tooltip() const { return state_->tooltip(); }

std::expected<void, std::string> TrayIcon::set_title(std::optional<std::string> title) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() -> std::expected<void, std::string> {
    state->set_title(std::move(title));
    return {};
  });
}

std::optional<std::string> TrayIcon::title() const { return state_->title(); }

std::expected<void, std::string> TrayIcon::set_icon(std::optional<Image> icon) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() { return state->set_icon(icon); });
}

std::optional<std::string> TrayIcon::icon_path() const { return state_->icon_path(); }

std::expected<void, std::string> TrayIcon::set_show_menu_on_left_click(bool enabled) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() -> std::expected<void, std::string> {
    state->set_show_menu_on_left_click(enabled);
    return {};
  });
}

bool TrayIcon::show_menu_on_left_click() const { return state_->show_menu_on_left_click(); }

bool TrayIcon::shown_by_host() const { return state_->shown_by_host(); }

std::expected<void, std::string> TrayIcon::set_visible(bool visible) {
  auto state = state_;
  return on_ui_thread(state->app, [&]() -> std::expected<void, std::string> {
    state->set_visible(visible);
    return {};
  });
}

TrayIconBuilder::TrayIconBuilder(std::string id) : id_(std::move(id)) {}

TrayIconBuilder& TrayIconBuilder::icon(Image image) {
  icon_ = std::move(image);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(TrayMenu menu) {
  menu_ = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::tooltip(std::string tooltip) {
  tooltip_ = std::move(tooltip);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::title(std::string title) {
  title_ = std::move(title);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool enabled) {
  show_menu_on_left_click_ = enabled;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(TrayMenuHandler handler) {
  menu_handler_ = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
  icon_handler_ = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_host_change(TrayHostHandler handler) {
  host_handler_ = std::move(handler);
  return *this;
}

std::expected<TrayIcon, std::string> TrayIconBuilder::build(const ShellHandle& app) {
  auto registry = registry_of(app);
  if (registry->find(id_)) return std::unexpected(already_exists(id_));
  auto library = registry->library();
  if (!library) return std::unexpected(library.error());
  auto state = std::make_shared<TrayState>(app, id_, *library);
  auto built = on_ui_thread(app, [&]() -> std::expected<void, std::string> {
    state->create_indicator();
    state->set_handlers(std::move(menu_handler_), std::move(icon_handler_), std::move(host_handler_));
    if (icon_) (void)state->set_icon(icon_);  // no usable picture: the tray goes without an icon
    if (title_) state->set_title(title_);
    state->set_tooltip(tooltip_);
    state->set_show_menu_on_left_click(show_menu_on_left_click_);
    if (menu_) state->set_menu(*menu_);
    state->set_visible(true);
    return {};
  });
  if (!built) return std::unexpected(built.error());
  if (!registry->add(state)) return std::unexpected(already_exists(id_));
  return TrayIcon(state);
}

std::optional<TrayIcon> tray_by_id(const ShellHandle& app, std::string_view id) {
  auto state = registry_of(app)->find(id);
  if (!state) return std::nullopt;
  return TrayIcon(std::move(state));
}

std::optional<TrayIcon> remove_tray_by_id(const ShellHandle& app, std::string_view id) {
  auto state = registry_of(app)->remove(id);
  if (!state) return std::nullopt;
  (void)on_ui_thread(app, [&]() -> std::expected<void, std::string> {
    state->set_visible(false);
    return {};
  });
  return TrayIcon(std::move(state));
}

}  // namespace pavrin_lib::shell
