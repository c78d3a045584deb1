// The "menu" group: page menus and items as resources, their contents, texts and marks, popups
// and menu bars. Selections reach the pages as the event "pavrin://menu-event".
#include <limits>

#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/menu/menu_bar.hpp"
#include "shell/menu/page_menu.hpp"
#include "shell/builtins/call_target.hpp"
#include "shell/builtins/page_resources.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "menu";

using Menus = std::shared_ptr<PageMenu>;
using Items = std::shared_ptr<PageMenuItem>;

// Items the page gives no id get one of their own, unique in the application's life.
struct GeneratedItemIds {
  std::uint64_t next = 1;
};

// Far beyond any screen, well inside an int.
constexpr double kMaxPopupOffset = 1e6;

template <class T>
std::expected<T, std::string> fail(std::string text) {
  return std::unexpected(std::move(text));
}

std::expected<Items, std::string> item_of(CallContext& call, std::uint32_t id) {
  return page_resources(call).get<PageMenuItem>(id, ResourceKind::MenuItem);
}

// A menu, or the submenu of a submenu item.
std::expected<Menus, std::string> menu_of(CallContext& call, std::uint32_t id) {
  ResourceTable& table = page_resources(call);
  auto kind = table.kind_of(id);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == ResourceKind::MenuItem) {
    auto item = table.get<PageMenuItem>(id, ResourceKind::MenuItem);
    if (!item) return std::unexpected(item.error());
    if (!(*item)->submenu()) return fail<Menus>(cat("资源 ", id, " 是没有子菜单的菜单项，不是菜单。"));
    return (*item)->submenu();
  }
  return table.get<PageMenu>(id, ResourceKind::Menu);
}

std::expected<Menus, std::string> menu_argument(CallContext& call, const Args& args) {
  auto id = resource_id(args);
  if (!id) return std::unexpected(id.error());
  return menu_of(call, *id);
}

std::expected<Items, std::string> item_argument(CallContext& call, const Args& args, std::string_view key = "rid") {
  auto id = resource_id(args, key);
  if (!id) return std::unexpected(id.error());
  return item_of(call, *id);
}

Json describe(CallContext& call, const Items& item) {
  Json out{{"rid", page_resources(call).id_for(ResourceKind::MenuItem, item)},
           {"id", item->id()},
           {"kind", page_item_kind_name(item->kind())},
           {"text", item->text()},
           {"enabled", item->enabled()}};
  if (auto checked = item->checked()) out["checked"] = *checked;
  return out;
}

std::expected<bool, std::string> optional_bool(const Args& args, std::string_view key, bool fallback) {
  return args.has(key) ? args.boolean(key) : std::expected<bool, std::string>(fallback);
}

std::expected<Items, std::string> new_item(CallContext& call, const Args& args, PageItemKind kind);

// `items`: ids of existing items, or descriptions ({kind, id, text, ...}) of new ones.
std::expected<void, std::string> fill(CallContext& call, PageMenu& menu, const Args& args) {
  if (!args.has("items")) return {};
  auto list = args.value("items");
  if (!list->is_array()) return std::unexpected(std::string("参数“items”应为数组。"));
  for (const Json& entry : *list) {
    Items item;
    if (entry.is_number_unsigned() && entry.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
      auto existing = item_of(call, entry.get<std::uint32_t>());
      if (!existing) return std::unexpected(existing.error());
      item = *existing;
    } else if (entry.is_object()) {
      Args description(entry);
      auto kind_name = optional_string(description, "kind");
      if (!kind_name) return std::unexpected(kind_name.error());
      auto kind = page_item_kind_named(kind_name->value_or("normal"));
      if (!kind) return std::unexpected(kind.error());
      auto made = new_item(call, description, *kind);
      if (!made) return std::unexpected(made.error());
      item = *made;
    } else {
      return std::unexpected(std::string("参数“items”的每一项应为菜单项的资源号或菜单项描述。"));
    }
    if (auto put = menu.insert(item, menu.items().size()); !put) return put;
  }
  return {};
}

std::expected<Items, std::string> new_item(CallContext& call, const Args& args, PageItemKind kind) {
  PageItemDescription description;
  description.kind = kind;
  auto id = optional_string(args, "id");
  if (!id) return std::unexpected(id.error());
  description.id = id->value_or(cat("item-", call.app.facility<GeneratedItemIds>()->next++));
  auto text = optional_string(args, "text");
  if (!text) return std::unexpected(text.error());
  description.text = text->value_or("");
  auto enabled = optional_bool(args, "enabled", true);
  if (!enabled) return std::unexpected(enabled.error());
  description.enabled = *enabled;
  auto checked = optional_bool(args, "checked", false);
  if (!checked) return std::unexpected(checked.error());
  description.checked = *checked;
  auto accelerator = optional_string(args, "accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  description.accelerator = std::move(*accelerator);
  auto icon = optional_image(call, args, "icon");
  if (!icon) return std::unexpected(icon.error());
  if (*icon) description.icon = **icon;
  auto item = PageMenuItem::create(call.app, std::move(description));
  if (!item) return item;
  if ((*item)->submenu()) {
    if (auto filled = fill(call, *(*item)->submenu(), args); !filled) return std::unexpected(filled.error());
  } else if (args.has("items")) {
    return fail<Items>(cat(page_item_kind_name(kind), " 类菜单项不能包含子项。"));
  }
  page_resources(call).id_for(ResourceKind::MenuItem, *item);
  return item;
}

CommandResult create(CallContext& call, const Args& args) {
  auto kind_name = optional_string(args, "kind");
  if (!kind_name) return std::unexpected(kind_name.error());
  if (!*kind_name || **kind_name == "menu") {
    Menus menu = make_page_menu(call.app);
    if (auto filled = fill(call, *menu, args); !filled) return std::unexpected(filled.error());
    return Json(page_resources(call).add(ResourceKind::Menu, menu));
  }
  auto kind = page_item_kind_named(**kind_name);
  if (!kind) return std::unexpected(cat("菜单种类“", shown_input(**kind_name), "”不存在；可用的有 menu、normal、check、icon、separator、submenu。"));
  auto item = new_item(call, args, *kind);
  if (!item) return std::unexpected(item.error());
  return Json(page_resources(call).id_for(ResourceKind::MenuItem, *item));
}

// A menu of the usual editing entries under the product's name, in the program's language (the page
// relabels them by id for its own); the page acts on their ids.
CommandResult create_default(CallContext& call, const Args&) {
  const std::string& product = call.core.config().product_name;
  Json entries = Json::array({
      Json{{"kind", "submenu"},
           {"text", product},
           {"items", Json::array({Json{{"id", "about"}, {"text", "关于 " + product}}})}},
      Json{{"kind", "submenu"},
           {"text", "编辑"},
           {"items", Json::array({
                         Json{{"id", "undo"}, {"text", "撤销"}, {"accelerator", "ctrl+KeyZ"}},
                         Json{{"id", "redo"}, {"text", "重做"}, {"accelerator", "ctrl+shift+KeyZ"}},
                         Json{{"kind", "separator"}},
                         Json{{"id", "cut"}, {"text", "剪切"}, {"accelerator", "ctrl+KeyX"}},
                         Json{{"id", "copy"}, {"text", "复制"}, {"accelerator", "ctrl+KeyC"}},
                         Json{{"id", "paste"}, {"text", "粘贴"}, {"accelerator", "ctrl+KeyV"}},
                         Json{{"id", "select_all"}, {"text", "全选"}, {"accelerator", "ctrl+KeyA"}},
                     })}},
  });
  return create(call, Args(Json{{"items", entries}}));
}

std::expected<std::size_t, std::string> position_argument(const Args& args) {
  auto position = args.u32("position");
  if (!position) return std::unexpected(position.error());
  return static_cast<std::size_t>(*position);
}

// The operations on a menu (or a submenu item's submenu) under "rid".
template <CommandResult (*operation)(CallContext& call, const Menus& menu, const Args& args)>
CommandResult on_menu(CallContext& call, const Args& args) {
  auto menu = menu_argument(call, args);
  if (!menu) return std::unexpected(menu.error());
  return operation(call, *menu, args);
}

CommandResult items(CallContext& call, const Menus& menu, const Args&) {
  Json all = Json::array();
  for (const auto& item : menu->items()) all.push_back(describe(call, item));
  return all;
}

CommandResult get(CallContext& call, const Menus& menu, const Args& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto found = menu->find(*id);
  return found ? describe(call, found) : Json(nullptr);
}

CommandResult remove_at(CallContext& call, const Menus& menu, const Args& args) {
  auto position = position_argument(args);
  if (!position) return std::unexpected(position.error());
  auto removed = menu->remove_at(*position);
  if (!removed) return std::unexpected(removed.error());
  return Json(page_resources(call).id_for(ResourceKind::MenuItem, *removed));
}

CommandResult done(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(result.error());
  return Json(nullptr);
}

// The changes of a menu's contents by an item under "item".
template <std::expected<void, std::string> (*change)(PageMenu& menu, const Items& item, const Args& args)>
CommandResult with_item(CallContext& call, const Menus& menu, const Args& args) {
  auto item = item_argument(call, args, "item");
  if (!item) return std::unexpected(item.error());
  return done(change(*menu, *item, args));
}

std::expected<void, std::string> append(PageMenu& menu, const Items& item, const Args&) {
  return menu.insert(item, menu.items().size());
}

std::expected<void, std::string> prepend(PageMenu& menu, const Items& item, const Args&) { return menu.insert(item, 0); }

std::expected<void, std::string> insert(PageMenu& menu, const Items& item, const Args& args) {
  auto position = position_argument(args);
  if (!position) return std::unexpected(position.error());
  return menu.insert(item, *position);
}

std::expected<void, std::string> remove(PageMenu& menu, const Items& item, const Args&) { return menu.remove(*item); }

// The operations on the item under "rid".
template <CommandResult (*operation)(CallContext& call, PageMenuItem& item, const Args& args)>
CommandResult on_item(CallContext& call, const Args& args) {
  auto item = item_argument(call, args);
  if (!item) return std::unexpected(item.error());
  return operation(call, **item, args);
}

CommandResult text(CallContext&, PageMenuItem& item, const Args&) { return Json(item.text()); }
CommandResult is_enabled(CallContext&, PageMenuItem& item, const Args&) { return Json(item.enabled()); }

CommandResult is_checked(CallContext&, PageMenuItem& item, const Args&) {
  auto checked = item.checked();
  if (!checked) return std::unexpected(checked.error());
  return Json(*checked);
}

CommandResult set_text(CallContext&, PageMenuItem& item, const Args& args) {
  auto text = args.string("text");
  if (!text) return std::unexpected(text.error());
  return done(item.set_text(std::move(*text)));
}

CommandResult set_enabled(CallContext&, PageMenuItem& item, const Args& args) {
  auto enabled = args.boolean("enabled");
  if (!enabled) return std::unexpected(enabled.error());
  return done(item.set_enabled(*enabled));
}

CommandResult set_checked(CallContext&, PageMenuItem& item, const Args& args) {
  auto checked = args.boolean("checked");
  if (!checked) return std::unexpected(checked.error());
  return done(item.set_checked(*checked));
}

CommandResult set_icon(CallContext& call, PageMenuItem& item, const Args& args) {
  auto icon = optional_image(call, args, "icon");
  if (!icon) return std::unexpected(icon.error());
  return done(item.set_icon(icon->value_or(nullptr)));
}

CommandResult set_accelerator(CallContext&, PageMenuItem& item, const Args& args) {
  auto accelerator = optional_string(args, "accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  return done(item.set_accelerator(std::move(*accelerator)));
}

std::expected<WebWindow*, std::string> window_argument(CallContext& call, const Args& args) {
  auto label = optional_string(args, "window");
  if (!label) return std::unexpected(label.error());
  std::string name = label->value_or(std::string(call.window_label));
  WebWindow* window = call.core.window(name);
  if (!window) return std::unexpected(cat(kWindowNotFound, shown_input(name), "”。"));
  return window;
}

CommandResult popup(CallContext& call, const Args& args) {
  auto menu = menu_argument(call, args);
  if (!menu) return std::unexpected(menu.error());
  if ((*menu)->lent()) return std::unexpected(std::string("这个菜单正作为菜单栏显示，不能弹出。"));
  auto window = window_argument(call, args);
  if (!window) return std::unexpected(window.error());
  GtkWidget* toplevel = GTK_WIDGET((*window)->gtk_window());
  GdkWindow* surface = gtk_widget_get_window(toplevel);
  if (!surface || !gtk_widget_get_visible(toplevel)) return std::unexpected(std::string("窗口没有显示。"));
  GdkRectangle at{0, 0, 1, 1};
  if (args.has("at")) {
    Json point = *args.value("at");
    auto coordinate = [&](const char* key) -> std::optional<int> {
      if (!point.is_object() || !point.contains(key) || !point[key].is_number()) return std::nullopt;
      double value = point[key].get<double>();
      if (!(value >= -kMaxPopupOffset && value <= kMaxPopupOffset)) return std::nullopt;
      return static_cast<int>(value);
    };
    auto x = coordinate("x");
    auto y = coordinate("y");
    if (!x || !y) return std::unexpected(std::string("参数“at”应为以窗口逻辑像素表示的 {x, y}。"));
    at.x = *x;
    at.y = *y;
  }
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(toplevel)));
  if (!args.has("at") && pointer) gdk_window_get_device_position(surface, pointer, &at.x, &at.y, nullptr);
  GtkWidget* widget = (*menu)->native()->menu;
  if (!gtk_menu_get_attach_widget(GTK_MENU(widget)) && !(*menu)->owner()) {
    gtk_menu_attach_to_widget(GTK_MENU(widget), toplevel, nullptr);
  }
  // A page call is no input event; the menu takes its pointer grab from a press made up here.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  trigger->button.window = GDK_WINDOW(g_object_ref(surface));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = GDK_BUTTON_SECONDARY;
  if (pointer) gdk_event_set_device(trigger, pointer);
  gtk_menu_popup_at_rect(GTK_MENU(widget), surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  return Json(nullptr);
}

CommandResult show_bar(CallContext& call, const Menus& menu, WebWindow* window) {
  if (!window) return std::unexpected(std::string("找不到窗口。"));
  if (auto shown = show_menu_bar(call.app, *window, menu); !shown) return std::unexpected(shown.error());
  return Json(nullptr);
}

// One set of item widgets can be shown in one bar; the application menu is the bar of its only
// window.
CommandResult set_as_app_menu(CallContext& call, const Menus& menu, const Args&) {
  auto labels = call.core.window_labels();
  if (labels.size() != 1) return std::unexpected(std::string("应用程序菜单要求正好有一个窗口。"));
  return show_bar(call, menu, call.core.window(labels.front()));
}

CommandResult set_as_window_menu(CallContext& call, const Menus& menu, const Args& args) {
  auto named = window_argument(call, args);
  if (!named) return std::unexpected(named.error());
  return show_bar(call, menu, *named);
}

const Operation kOperations[] = {
    {"new", true, create},
    {"create_default", true, create_default},
    {"append", true, on_menu<with_item<append>>},
    {"prepend", true, on_menu<with_item<prepend>>},
    {"insert", true, on_menu<with_item<insert>>},
    {"remove", true, on_menu<with_item<remove>>},
    {"remove_at", true, on_menu<remove_at>},
    {"items", true, on_menu<items>},
    {"get", true, on_menu<get>},
    {"popup", true, popup},
    {"text", true, on_item<text>},
    {"set_text", true, on_item<set_text>},
    {"set_icon", true, on_item<set_icon>},
    {"is_enabled", true, on_item<is_enabled>},
    {"set_enabled", true, on_item<set_enabled>},
    {"is_checked", true, on_item<is_checked>},
    {"set_checked", true, on_item<set_checked>},
    {"set_accelerator", true, on_item<set_accelerator>},
    {"set_as_app_menu", true, on_menu<set_as_app_menu>},
    {"set_as_window_menu", true, on_menu<set_as_window_menu>},
    {"set_as_windows_menu_for_nsapp", true, other_platforms_only},
    {"set_as_help_menu_for_nsapp", true, other_platforms_only},
};

}  // namespace

OperationGroup menu_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
