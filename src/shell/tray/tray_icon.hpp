// Tray icons: description, handle, icon events and the registry that finds a tray by id.
//
// On Linux the tray is an AppIndicator (StatusNotifierItem) item. Such a host is given the
// icon (as a PNG file), the title (as its label) and the menu; the tooltip becomes the item's
// Title and the icon's accessible description, which hosts show on hovering. Such a host reports
// no clicks, so the icon-event handler is called only where a host reports clicks; its secondary
// activation (a middle click) selects the menu item named for it. Selections in the menu reach
// the menu handler with the item's id.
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

enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::Click;
  MouseButton button = MouseButton::Left;      // Click and DoubleClick only
  MouseButtonState state = MouseButtonState::Up;  // Click only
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
  // The host's secondary activation (a middle click) selects the menu item with this id, in
  // every menu the tray is given later too.
  TrayIconBuilder& secondary_activate_item(std::string item_id);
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
  std::optional<std::string> secondary_activate_item_;
  TrayMenuHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
  TrayHostHandler host_handler_;
};

// Finds a tray by id; the registry's lock is held only for the search.
std::optional<TrayIcon> tray_by_id(const ShellHandle& app, std::string_view id);
// Takes the tray out of the registry and off the desktop.
std::optional<TrayIcon> remove_tray_by_id(const ShellHandle& app, std::string_view id);

}  // namespace pavrin_lib::shell
