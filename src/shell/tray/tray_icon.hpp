// Tray icons: description, handle, icon events and the registry that finds a tray by id.
//
// On Linux the tray is an AppIndicator (StatusNotifierItem) item. Such a host is given the
// icon (as a PNG file), the title (as its label) and the menu; the tooltip becomes the item's
// Title and the icon's accessible description, which hosts show on hovering. Selections in the
// menu reach the menu handler with the item's id; the two calls a host can make on the icon
// itself reach the icon-event handler (TrayIconEvent).
//
// Whether a host shows the icon at all is followed too: the desktop may have no
// StatusNotifierWatcher (GNOME without its AppIndicator extension, bare window managers), and
// one may come or go while the program runs.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/shell_handle.hpp"
#include "shell/core/app_config.hpp"
#include "shell/menu/tray_menu.hpp"

namespace pavrin_lib::shell {

// Told to the pages on the shell's event bus with {"id": tray id, "shown": boolean} each time a
// tray's icon appears in a host or disappears from it.
inline constexpr std::string_view kTrayHostEvent = "pavrin://tray-host";

// What a host can tell about the icon itself. An AppIndicator item answers a host only two such
// calls: SecondaryActivate, which hosts send for a middle click, and Scroll. A left or right click
// opens the menu inside the host, which tells the item nothing; hovering, pressing a button and
// double clicks are never reported.
enum class TrayIconEventKind { MiddleClick, Scroll };
enum class ScrollDirection { Up, Down, Left, Right };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::MiddleClick;
  int delta = 0;                                    // Scroll only: the wheel's steps, as the host counted them
  ScrollDirection direction = ScrollDirection::Up;  // Scroll only
};

class TrayIcon;
class TrayState;

using TrayMenuHandler = std::function<void(ShellHandle& app, std::string_view item_id)>;
using TrayIconEventHandler = std::function<void(TrayIcon& tray, const TrayIconEvent& event)>;
// Called on the UI thread each time a host starts or stops showing the icon.
using TrayHostHandler = std::function<void(TrayIcon& tray, bool shown)>;

// A handle to a tray in the registry; copies refer to the same tray. Changes are made on the
// UI thread (handed over and awaited when called from another thread).
class TrayIcon {
 public:
  explicit TrayIcon(std::shared_ptr<TrayState> state);

  const std::string& id() const;
  ShellHandle& app();

  // The old menu and its items are released.
  std::expected<void, std::string> set_menu(TrayMenu menu);
  std::optional<TrayMenu> menu() const;
  std::expected<void, std::string> set_tooltip(std::optional<std::string> tooltip);
  std::optional<std::string> tooltip() const;
  std::expected<void, std::string> set_title(std::optional<std::string> title);
  std::optional<std::string> title() const;
  // Fails for an image whose pixels cannot be written as the icon file.
  std::expected<void, std::string> set_icon(std::optional<Image> icon);
  // The PNG file the host was given, when the tray has an icon.
  std::optional<std::string> icon_path() const;
  std::expected<void, std::string> set_show_menu_on_left_click(bool enabled);
  bool show_menu_on_left_click() const;
  std::expected<void, std::string> set_visible(bool visible);
  // A tray host shows the icon now: a StatusNotifierWatcher is on the session bus, holds the
  // icon's registration, and the icon is visible.
  bool shown_by_host() const;

 private:
  std::shared_ptr<TrayState> state_;
};

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id);

  // An image that cannot be made into the icon file leaves the tray without an icon.
  TrayIconBuilder& icon(Image image);
  TrayIconBuilder& menu(TrayMenu menu);
  TrayIconBuilder& tooltip(std::string tooltip);
  TrayIconBuilder& title(std::string title);
  TrayIconBuilder& show_menu_on_left_click(bool enabled);
  TrayIconBuilder& on_menu_event(TrayMenuHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);
  TrayIconBuilder& on_host_change(TrayHostHandler handler);

  // Creates the tray and adds it to the application's registry. Fails when the id is taken or
  // the AppIndicator library cannot be loaded.
  std::expected<TrayIcon, std::string> build(const ShellHandle& app);

 private:
  std::string id_;
  std::optional<Image> icon_;
  std::optional<TrayMenu> menu_;
  std::optional<std::string> tooltip_;
  std::optional<std::string> title_;
  bool show_menu_on_left_click_ = true;
  TrayMenuHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
  TrayHostHandler host_handler_;
};

// Finds a tray by id; the registry's lock is held only for the search.
std::optional<TrayIcon> tray_by_id(const ShellHandle& app, std::string_view id);
// Takes the tray out of the registry and off the desktop.
std::optional<TrayIcon> remove_tray_by_id(const ShellHandle& app, std::string_view id);

}  // namespace pavrin_lib::shell
