// Menus and menu items with ids and texts, as the tray shows them.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::shell {

class MenuItemNative;
class MenuNative;

// Native widgets are made and changed on the UI thread; called from another thread, each
// operation is handed to it and awaited. A handle may be copied; copies share the item.
class TrayMenuItem {
 public:
  // `accelerator` uses the global-shortcut syntax ("ctrl+KeyQ"); it is only shown beside the
  // text, since a tray menu never has the keyboard focus.
  static std::expected<TrayMenuItem, std::string> with_id(const ShellHandle& app, std::string id, std::string text, bool enabled,
                                                      std::optional<std::string> accelerator = std::nullopt);

  const std::string& id() const;
  std::string text() const;
  bool is_enabled() const;
  std::expected<void, std::string> set_text(std::string text);
  std::expected<void, std::string> set_enabled(bool enabled);

  explicit TrayMenuItem(std::shared_ptr<MenuItemNative> native) : native_(std::move(native)) {}
  const std::shared_ptr<MenuItemNative>& native() const { return native_; }

 private:
  std::shared_ptr<MenuItemNative> native_;
};

// Owns its items; an item belongs to at most one menu.
class TrayMenu {
 public:
  static std::expected<TrayMenu, std::string> create(const ShellHandle& app);
  static std::expected<TrayMenu, std::string> with_items(const ShellHandle& app, const std::vector<TrayMenuItem>& items);

  std::expected<void, std::string> append(const TrayMenuItem& item);
  std::vector<TrayMenuItem> items() const;

  explicit TrayMenu(std::shared_ptr<MenuNative> native) : native_(std::move(native)) {}
  const std::shared_ptr<MenuNative>& native() const { return native_; }

 private:
  std::shared_ptr<MenuNative> native_;
};

}  // namespace pavrin_lib::shell
