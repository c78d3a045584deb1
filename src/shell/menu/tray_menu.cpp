// Menus and items on GTK: GtkMenu and GtkMenuItem, made and changed on the UI thread.
#include "shell/menu/tray_menu.hpp"

#include <gtk/gtk.h>

#include "shell/core/shown_input.hpp"
#include "shell/shortcut_text/syntax.hpp"
#include "shell/menu/menu_native.hpp"
#include "shell/menu/menu_ui_thread.hpp"

namespace pavrin_lib::shell {

// Builds and changes the GTK widgets behind tray menus and their items. TrayMenu and TrayMenuItem
// are handles that move each change to the UI thread and there call MenuNative and MenuItemNative,
// which hold the widgets. The native objects also keep plain copies of their state under a mutex,
// so getters answer from those without touching GTK. An accelerator text is parsed before its
// widget exists: "ctrl+KeyQ" becomes keysym 0x71 with GDK_CONTROL_MASK, which is then drawn beside
// the label.
std::expected<std::pair<guint, GdkModifierType>, std::string> accelerator_keys(const std::string& text) {
  auto shortcut = parse_shortcut(text);
  // The shortcut's own sentence names the text and what is wrong with it.
  if (!shortcut) return std::unexpected(shortcut.error());
  // The parser's bits are not GDK's: alt is 4 there but GDK_MOD1_MASK is 8, so each bit is
  // translated rather than cast.
  unsigned mods = 0;
  if (shortcut->modifiers & kShortcutShift) mods |= GDK_SHIFT_MASK;
  if (shortcut->modifiers & kShortcutControl) mods |= GDK_CONTROL_MASK;
  if (shortcut->modifiers & kShortcutAlt) mods |= GDK_MOD1_MASK;
  if (shortcut->modifiers & kShortcutSuper) mods |= GDK_SUPER_MASK;
  return std::pair{static_cast<guint>(shortcut->keysym), static_cast<GdkModifierType>(mods)};
}

namespace {


}  // namespace

// Takes over one reference to the widget, which the caller must already have sunk, because the
// destructor drops exactly one.
MenuItemNative::MenuItemNative(ShellHandle app, std::string item_id, GtkWidget* item_widget, std::string text, bool enabled)
    : id(std::move(item_id)), widget(item_widget), app_(std::move(app)), text_(std::move(text)), enabled_(enabled) {}

MenuItemNative::~MenuItemNative() {
  // The last shared_ptr may go on another thread, so the unref is handed over. The lambda copies
  // the pointer and does not capture this, which may be gone when it runs.
  GtkWidget* item = widget;
  release_on_ui_thread(app_, [item] { g_object_unref(item); });
}

std::string MenuItemNative::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool MenuItemNative::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void MenuItemNative::set_text(std::string text) {
  // Texts are shown as given: no mnemonic underscores.
  gtk_menu_item_set_label(GTK_MENU_ITEM(widget), text.c_str());
  // Locked only after the GTK call, so signal handlers run by that call can read text() without
  // waiting on this lock.
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

void MenuItemNative::set_enabled(bool enabled) {
  gtk_widget_set_sensitive(widget, enabled);
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool MenuItemNative::in_menu() const {
  std::lock_guard lock(mutex_);
  return in_menu_;
}

void MenuItemNative::mark_in_menu() {
  std::lock_guard lock(mutex_);
  in_menu_ = true;
}

MenuNative::MenuNative(ShellHandle app, GtkWidget* menu_widget) : menu(menu_widget), app_(std::move(app)) {}

MenuNative::~MenuNative() {
  // A GtkMenu lives in a popup window of its own, which only destroying it takes down.
  GtkWidget* widget = menu;
  release_on_ui_thread(app_, [widget] {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  });
}

// Returns a copy, so callers walk the list without holding the lock while another item is
// appended.
std::vector<std::shared_ptr<MenuItemNative>> MenuNative::items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

void MenuNative::append(std::shared_ptr<MenuItemNative> item) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item->widget);
  // The item's own lock is taken and released inside this call, before the menu's lock, so the two
  // are never held together here.
  item->mark_in_menu();
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(item));
}

std::expected<TrayMenuItem, std::string> TrayMenuItem::with_id(const ShellHandle& app, std::string id, std::string text, bool enabled,
                                                       std::optional<std::string> accelerator) {
  std::optional<std::pair<guint, GdkModifierType>> accel;
  // Parsed before going to the UI thread, so a bad accelerator fails without creating a widget.
  if (accelerator) {
    auto parsed = accelerator_keys(*accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    accel = *parsed;
  }
  return on_ui_thread(app, [&]() -> std::expected<TrayMenuItem, std::string> {
    GtkWidget* widget = gtk_menu_item_new_with_label(text.c_str());
    // New widgets carry a floating reference; sinking it makes it ours, so the widget outlives any
    // menu it is put in until ~MenuItemNative.
    g_object_ref_sink(widget);
    gtk_widget_set_sensitive(widget, enabled);
    if (accel) {
      if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget)))) {
        // This only sets the text drawn by the label; it installs no key binding.
        gtk_accel_label_set_accel(label, accel->first, accel->second);
      }
    }
    gtk_widget_show(widget);
    return TrayMenuItem(std::make_shared<MenuItemNative>(app, std::move(id), widget, std::move(text), enabled));
  });
}

const std::string& TrayMenuItem::id() const { return native_->id; }
std::string TrayMenuItem::text() const { return native_->text(); }
bool TrayMenuItem::is_enabled() const { return native_->enabled(); }

std::expected<void, std::string> TrayMenuItem::set_text(std::string text) {
  auto native = native_;
  return on_ui_thread(native->app(), [&]() -> std::expected<void, std::string> {
    native->set_text(std::move(text));
    return {};
  });
}

std::expected<void, std::string> TrayMenuItem::set_enabled(bool enabled) {
  auto native = native_;
  return on_ui_thread(native->app(), [&]() -> std::expected<void, std::string> {
    native->set_enabled(enabled);
    return {};
  });
}

std::expected<TrayMenu, std::string> TrayMenu::create(const ShellHandle& app) {
  return on_ui_thread(app, [&]() -> std::expected<TrayMenu, std::string> {
    GtkWidget* widget = gtk_menu_new();
    g_object_ref_sink(widget);
    return TrayMenu(std::make_shared<MenuNative>(app, widget));
  });
}

std::expected<TrayMenu, std::string> TrayMenu::with_items(const ShellHandle& app, const std::vector<TrayMenuItem>& items) {
  auto menu = create(app);
  if (!menu) return menu;
  // Stops at the first failure and returns no partial menu. Passing the same item twice fails on
  // its second append.
  for (const auto& item : items) {
    if (auto appended = menu->append(item); !appended) return std::unexpected(appended.error());
  }
  return menu;
}

std::expected<void, std::string> TrayMenu::append(const TrayMenuItem& item) {
  auto menu = native_;
  auto native = item.native();
  return on_ui_thread(menu->app(), [&]() -> std::expected<void, std::string> {
    // Check and append run in one UI-thread step, so two appends of the same item through this
    // method cannot both pass the check.
    if (native->in_menu()) return std::unexpected("菜单项“" + shown_input(native->id) + "”已经属于一个菜单，请先从那里移除。");
    menu->append(native);
    return {};
  });
}

std::vector<TrayMenuItem> TrayMenu::items() const {
  std::vector<TrayMenuItem> items;
  for (auto& native : native_->items()) items.push_back(TrayMenuItem(native));
  return items;
}

}  // namespace pavrin_lib::shell
