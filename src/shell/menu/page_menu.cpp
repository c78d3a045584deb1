// Page menus on GTK: item widgets by kind, their order in the menu, and selection events.
#include "shell/menu/page_menu.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "shell/core/shell_core.hpp"
#include "shell/shortcut_text/syntax.hpp"
#include "shell/core/gobject_ptr.hpp"
#include "shell/menu/menu_native.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

// Builds GTK menus from item descriptions and reports the user's selections to the page as events.
// PageMenuItem::create makes the widget for a kind and connects its activation to on_activate,
// which emits the item's id through the shell core. PageMenu keeps items_ in the same order as the
// widgets in its GTK shell, so insert, remove_at and lend_items_to must change both together.
// Submenus are PageMenus held by their item, which makes the menus a tree that find and
// contains_menu walk recursively.
constexpr std::array<std::pair<std::string_view, PageItemKind>, 5> kKinds{{
    {"normal", PageItemKind::Normal},
    {"check", PageItemKind::Check},
    {"icon", PageItemKind::Icon},
    {"separator", PageItemKind::Separator},
    {"submenu", PageItemKind::Submenu},
}};

// Menu icons are drawn at the menu's icon size whatever the picture's.
constexpr int kMenuIconSize = 16;

// Reads the picture as RGBA, 4 bytes a pixel, so a row of 32 pixels takes 128 bytes. A 32 by 32
// picture is scaled to 16 by 16, while one that fits in 16 by 16 is returned as it is. The result
// is null when GDK cannot make the pixbuf.
GObjectPtr<GdkPixbuf> menu_icon(const Image& image) {
  // g_bytes_new copies the pixels, so the pixbuf does not depend on the image staying alive.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                                image.width * 4));
  if (!pixbuf || (image.width <= kMenuIconSize && image.height <= kMenuIconSize)) return pixbuf;
  return adopt(gdk_pixbuf_scale_simple(pixbuf.get(), kMenuIconSize, kMenuIconSize, GDK_INTERP_BILINEAR));
}

// What an item's activation handler needs. The weak pointer keeps a menu from holding the core
// alive; once the core is gone, selections are dropped.
struct SelectionRoute {
  std::weak_ptr<ShellCore> core;
  std::string item_id;
};

// GObject calls this when the handler's closure is released, by a disconnect or with the widget,
// so the route needs no other owner.
void free_route(gpointer route, GClosure*) { delete static_cast<SelectionRoute*>(route); }

void on_activate(GtkMenuItem*, gpointer data) {
  const auto* route = static_cast<const SelectionRoute*>(data);
  // An exception must not unwind through GTK's C frames.
  try {
    if (auto core = route->core.lock()) core->events().emit(kMenuEventName, std::nullopt, Json{{"id", route->item_id}});
  } catch (const std::exception&) {
    // A selection that cannot be reported is dropped; the toolkit's loop goes on.
  }
}


// Returns a floating reference, which create sinks.
GtkWidget* new_widget(const PageItemDescription& description) {
  switch (description.kind) {
    case PageItemKind::Check: {
      GtkWidget* widget = gtk_check_menu_item_new_with_label(description.text.c_str());
      // Set before create connects the handler, so the initial mark is not reported as a
      // selection.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), description.checked);
      return widget;
    }
    case PageItemKind::Icon: {
      // The tray host's menu bridge shows icons only of this (deprecated) item type.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkWidget* widget = gtk_image_menu_item_new_with_label(description.text.c_str());
      gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
      G_GNUC_END_IGNORE_DEPRECATIONS
      return widget;
    }
    case PageItemKind::Separator: return gtk_separator_menu_item_new();
    case PageItemKind::Normal:
    case PageItemKind::Submenu: return gtk_menu_item_new_with_label(description.text.c_str());
  }
  return nullptr;
}

}  // namespace

std::string_view page_item_kind_name(PageItemKind kind) {
  for (const auto& [name, value] : kKinds) {
    if (value == kind) return name;
  }
  return "normal";
}

// The match is exact: "check" is found, "Check" is refused.
std::expected<PageItemKind, std::string> page_item_kind_named(std::string_view name) {
  for (const auto& [known, value] : kKinds) {
    if (known == name) return value;
  }
  return std::unexpected(cat("菜单项种类“", shown_input(name), "”不存在；可用的有 normal、check、icon、separator、submenu。"));
}

// --- PageMenu ---

PageMenu::PageMenu(ShellHandle app, std::shared_ptr<MenuNative> native) : app_(std::move(app)), native_(std::move(native)) {}

PageMenu::~PageMenu() {
  if (bar_) g_object_unref(bar_);
}

std::shared_ptr<PageMenu> make_page_menu(const ShellHandle& app) {
  GtkWidget* widget = gtk_menu_new();
  g_object_ref_sink(widget);
  return std::make_shared<PageMenu>(app, std::make_shared<MenuNative>(app, widget));
}

// A menu counts as containing itself. The recursion ends because insert refuses cycles.
bool PageMenu::contains_menu(const PageMenu* menu) const {
  if (menu == this) return true;
  return std::ranges::any_of(items_, [&](const auto& item) { return item->submenu_ && item->submenu_->contains_menu(menu); });
}

// An item belongs to one menu at a time. A position past the end appends: with 3 items, 10 becomes
// 3. The menu must be owned by a shared_ptr, as make_page_menu arranges, for weak_from_this to
// give the item its parent.
std::expected<void, std::string> PageMenu::insert(const std::shared_ptr<PageMenuItem>& item, std::size_t position) {
  if (item->parent_.lock()) {
    return std::unexpected(cat("菜单项“", shown_input(item->id()), "”已经属于一个菜单，请先从那里移除。"));
  }
  // Putting an item into its own submenu, or into a menu below that, would close a loop in which
  // find and contains_menu never end.
  if (item->submenu_ && item->submenu_->contains_menu(this)) {
    return std::unexpected(cat("子菜单“", shown_input(item->id()), "”不能放进它自己。"));
  }
  position = std::min(position, items_.size());
  gtk_menu_shell_insert(GTK_MENU_SHELL(shell()), item->widget(), static_cast<gint>(position));
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), item);
  item->parent_ = weak_from_this();
  return {};
}

std::expected<void, std::string> PageMenu::remove(const PageMenuItem& item) {
  // Found by address, not by id, so another item with the same id is not taken instead.
  auto found = std::ranges::find_if(items_, [&](const auto& candidate) { return candidate.get() == &item; });
  if (found == items_.end()) return std::unexpected(cat("菜单项“", shown_input(item.id()), "”不在这个菜单里。"));
  auto removed = remove_at(static_cast<std::size_t>(found - items_.begin()));
  if (!removed) return std::unexpected(removed.error());
  return {};
}

std::expected<std::shared_ptr<PageMenuItem>, std::string> PageMenu::remove_at(std::size_t position) {
  // Unlike in insert, a position equal to the size is refused, as no item is there.
  if (position >= items_.size()) {
    return std::unexpected(cat("位置 ", position, " 超出了菜单的 ", items_.size(), " 项。"));
  }
  // This copy keeps the item alive once the list has dropped it.
  auto item = items_[position];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  // The item holds a reference of its own, so the widget outlives its container.
  gtk_container_remove(GTK_CONTAINER(shell()), item->widget());
  item->parent_.reset();
  return item;
}

// Searches depth first in menu order, looking at an item before its submenu. When ids repeat, the
// first one met is returned; null means none matched.
std::shared_ptr<PageMenuItem> PageMenu::find(std::string_view id) const {
  for (const auto& item : items_) {
    if (item->id() == id) return item;
    if (item->submenu_) {
      if (auto inner = item->submenu_->find(id)) return inner;
    }
  }
  return nullptr;
}

// Moves the item widgets into a bar, or back into the menu when bar is null. items_ stays as it
// is, and appending in its order keeps the order on screen. Each widget survives the moment
// between the two containers through the reference its MenuItemNative holds.
void PageMenu::lend_items_to(GtkWidget* bar) {
  if (bar == bar_) return;
  GtkWidget* from = shell();
  GtkWidget* to = bar ? bar : native_->menu;
  for (const auto& item : items_) {
    gtk_container_remove(GTK_CONTAINER(from), item->widget());
    gtk_menu_shell_append(GTK_MENU_SHELL(to), item->widget());
  }
  if (bar) g_object_ref(bar);
  if (bar_) g_object_unref(bar_);
  bar_ = bar;
}

// --- PageMenuItem ---

PageMenuItem::PageMenuItem(PageItemKind kind, std::shared_ptr<MenuItemNative> native)
    : kind_(kind), native_(std::move(native)) {}

PageMenuItem::~PageMenuItem() {
  // A widget destroyed with its window or bar has already dropped its handlers.
  if (activate_handler_ && g_signal_handler_is_connected(native_->widget, activate_handler_)) {
    g_signal_handler_disconnect(native_->widget, activate_handler_);
  }
}

// The accelerator and the icon's kind are checked before any widget exists, so a refusal leaves
// nothing to undo.
std::expected<std::shared_ptr<PageMenuItem>, std::string> PageMenuItem::create(const ShellHandle& app, PageItemDescription description) {
  std::optional<std::pair<guint, GdkModifierType>> keys;
  if (description.accelerator) {
    auto parsed = accelerator_keys(*description.accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    keys = *parsed;
  }
  if (description.icon && description.kind != PageItemKind::Icon) {
    return std::unexpected(cat("只有 icon 类菜单项才有图标，", page_item_kind_name(description.kind), " 类没有。"));
  }
  GtkWidget* widget = new_widget(description);
  g_object_ref_sink(widget);
  gtk_widget_set_sensitive(widget, description.enabled);
  gtk_widget_show(widget);
  auto native = std::make_shared<MenuItemNative>(app, description.id, widget, description.text, description.enabled);
  std::shared_ptr<PageMenuItem> item(new PageMenuItem(description.kind, std::move(native)));
  if (keys) {
    if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget)))) {
      gtk_accel_label_set_accel(label, keys->first, keys->second);
    }
  }
  // An icon that cannot be converted is left out, and the item is still made.
  if (description.icon) (void)item->set_icon(description.icon);
  if (description.kind == PageItemKind::Submenu) {
    item->submenu_ = make_page_menu(app);
    // show_menu_bar looks at the owner to refuse a submenu as a menu bar.
    item->submenu_->owner_ = item;
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), item->submenu_->native()->menu);
  } else if (description.kind != PageItemKind::Separator) {
    // Separators and submenus connect no handler, so opening a submenu reports nothing. Without a
    // core the route gets an empty weak pointer and the item stays silent.
    auto core = app.core();
    item->activate_handler_ =
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate),
                              new SelectionRoute{core ? core->weak_from_this() : std::weak_ptr<ShellCore>(), description.id},
                              free_route, GConnectFlags{});
  }
  return item;
}

std::expected<void, std::string> PageMenuItem::set_text(std::string text) {
  if (kind_ == PageItemKind::Separator) return std::unexpected(std::string("分隔线没有文字。"));
  native_->set_text(std::move(text));
  return {};
}

std::expected<void, std::string> PageMenuItem::set_enabled(bool enabled) {
  native_->set_enabled(enabled);
  return {};
}

std::expected<bool, std::string> PageMenuItem::checked() const {
  if (kind_ != PageItemKind::Check) {
    return std::unexpected(cat("只有 check 类菜单项才有勾选标记，", page_item_kind_name(kind_), " 类没有。"));
  }
  return static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(native_->widget)));
}

std::expected<void, std::string> PageMenuItem::set_checked(bool checked) {
  // Called for its check of the kind. Each Check item got a handler in create, so there is one to
  // block below.
  if (auto is = this->checked(); !is) return std::unexpected(is.error());
  // GTK reports a change of the mark as an activation; this one is not the user's.
  g_signal_handler_block(native_->widget, activate_handler_);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(native_->widget), checked);
  g_signal_handler_unblock(native_->widget, activate_handler_);
  return {};
}

std::expected<void, std::string> PageMenuItem::set_icon(std::shared_ptr<const Image> icon) {
  if (kind_ != PageItemKind::Icon) {
    return std::unexpected(cat("只有 icon 类菜单项才有图标，", page_item_kind_name(kind_), " 类没有。"));
  }
  // A null icon clears the picture. The conversion comes before the widget is touched, so a
  // failure leaves the old picture in place.
  GtkWidget* image = nullptr;
  if (icon) {
    auto pixbuf = menu_icon(*icon);
    if (!pixbuf) return std::unexpected(std::string("这个图标无法转换成图片。"));
    image = gtk_image_new_from_pixbuf(pixbuf.get());
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(native_->widget), image);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return {};
}

std::expected<void, std::string> PageMenuItem::set_accelerator(std::optional<std::string> accelerator) {
  auto* label = GTK_IS_BIN(native_->widget) ? gtk_bin_get_child(GTK_BIN(native_->widget)) : nullptr;
  if (kind_ == PageItemKind::Separator || !label || !GTK_IS_ACCEL_LABEL(label)) {
    return std::unexpected(cat(page_item_kind_name(kind_), " 类菜单项没有快捷键。"));
  }
  // Key 0 without modifiers clears the label's shortcut, which is what a call without an
  // accelerator does. A text that does not parse returns before the label changes.
  std::pair<guint, GdkModifierType> keys{0, GdkModifierType{}};
  if (accelerator) {
    auto parsed = accelerator_keys(*accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    keys = *parsed;
  }
  // Shown beside the text only: a tray or popup menu never holds the keyboard focus.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keys.first, keys.second);
  return {};
}

}  // namespace pavrin_lib::shell
