// Menus and menu items the page builds: kinds, order, nesting, and selections sent as events.
//
// They sit on the same native menus as the tray facility's, so a page menu can be given to a
// tray. Selecting an item emits kMenuEventName to the pages with {"id": item id}. UI thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell_handle.hpp"
#include "shell/core/app_config.hpp"
#include "shell/menu/menu_native.hpp"

namespace pavrin_lib::shell {

inline constexpr std::string_view kMenuEventName = "pavrin://menu-event";

enum class PageItemKind { Normal, Check, Icon, Separator, Submenu };

std::string_view page_item_kind_name(PageItemKind kind);
std::expected<PageItemKind, std::string> page_item_kind_named(std::string_view name);

class PageMenuItem;

class PageMenu : public std::enable_shared_from_this<PageMenu> {
 public:
  PageMenu(ShellHandle app, std::shared_ptr<MenuNative> native);
  ~PageMenu();
  PageMenu(const PageMenu&) = delete;
  PageMenu& operator=(const PageMenu&) = delete;

  const std::shared_ptr<MenuNative>& native() const { return native_; }
  const std::vector<std::shared_ptr<PageMenuItem>>& items() const { return items_; }
  // The submenu item this menu opens from, if any.
  std::shared_ptr<PageMenuItem> owner() const { return owner_.lock(); }

  // Position past the end appends. Fails for an item that already has a menu, and for a
  // submenu that would end up inside itself.
  std::expected<void, std::string> insert(const std::shared_ptr<PageMenuItem>& item, std::size_t position);
  std::expected<void, std::string> remove(const PageMenuItem& item);
  std::expected<std::shared_ptr<PageMenuItem>, std::string> remove_at(std::size_t position);
  // First item with this id, depth first through submenus.
  std::shared_ptr<PageMenuItem> find(std::string_view id) const;

  // The widgets are lent to a menu bar while it shows them; nullptr gives them back.
  void lend_items_to(GtkWidget* bar);
  bool lent() const { return bar_ != nullptr; }

 private:
  friend class PageMenuItem;
  GtkWidget* shell() const { return bar_ ? bar_ : native_->menu; }
  bool contains_menu(const PageMenu* menu) const;

  ShellHandle app_;
  std::shared_ptr<MenuNative> native_;
  std::vector<std::shared_ptr<PageMenuItem>> items_;
  std::weak_ptr<PageMenuItem> owner_;
  GtkWidget* bar_ = nullptr;  // one reference of ours while lent
};

struct PageItemDescription {
  PageItemKind kind = PageItemKind::Normal;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  std::shared_ptr<const Image> icon;
};

class PageMenuItem : public std::enable_shared_from_this<PageMenuItem> {
 public:
  static std::expected<std::shared_ptr<PageMenuItem>, std::string> create(const ShellHandle& app, PageItemDescription description);
  ~PageMenuItem();
  PageMenuItem(const PageMenuItem&) = delete;
  PageMenuItem& operator=(const PageMenuItem&) = delete;

  PageItemKind kind() const { return kind_; }
  const std::string& id() const { return native_->id; }
  std::string text() const { return native_->text(); }
  bool enabled() const { return native_->enabled(); }
  const std::shared_ptr<PageMenu>& submenu() const { return submenu_; }
  std::shared_ptr<PageMenu> parent() const { return parent_.lock(); }
  GtkWidget* widget() const { return native_->widget; }

  std::expected<void, std::string> set_text(std::string text);
  std::expected<void, std::string> set_enabled(bool enabled);
  std::expected<bool, std::string> checked() const;
  // Changes the mark without reporting a selection.
  std::expected<void, std::string> set_checked(bool checked);
  std::expected<void, std::string> set_icon(std::shared_ptr<const Image> icon);
  std::expected<void, std::string> set_accelerator(std::optional<std::string> accelerator);

 private:
  PageMenuItem(PageItemKind kind, std::shared_ptr<MenuItemNative> native);
  friend class PageMenu;

  PageItemKind kind_;
  std::shared_ptr<MenuItemNative> native_;
  std::shared_ptr<PageMenu> submenu_;
  std::weak_ptr<PageMenu> parent_;
  gulong activate_handler_ = 0;
};

std::shared_ptr<PageMenu> make_page_menu(const ShellHandle& app);

}  // namespace pavrin_lib::shell
