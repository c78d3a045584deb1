// The "tray" group: tray icons the page creates in the shell's tray registry, beside the
// program's own, which the page may look up but not change or remove. Icon events of page
// trays reach the pages as the event "pavrin://tray-event"; their menus report selections as
// "pavrin://menu-event". Whether a host shows a tray, the program's included, is asked with
// "is_shown_by_host" and followed through the event "pavrin://tray-host".
#include <map>

#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/menu/page_menu.hpp"
#include "shell/builtins/page_resources.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/tray/tray_icon.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kTrayEventName = "pavrin://tray-event";

// Icon files go only where the tray facility's own safe writer puts them (a private folder of
// ours under the runtime directory); a page-chosen folder is never written to.
constexpr std::string_view kTempDirRefused = "托盘图标文件只保存在本程序的私有文件夹中，页面不能另选目录。";

// The trays the page made, by id; `serial` tells a tray from a later one of the same id.
struct PageTrays {
  struct Entry {
    std::uint64_t serial;
    std::shared_ptr<PageMenu> menu;  // keeps the items of a shown menu alive
  };
  std::map<std::string, Entry, std::less<>> trays;
  std::uint64_t next_serial = 1;
  std::uint64_t next_generated_id = 1;
};

// What a tray resource names: the tray, and which page tray it was (serial 0: not the page's).
struct TrayHandle {
  TrayIcon icon;
  std::string id;
  std::uint64_t serial;
};

std::string_view kind_name(TrayIconEventKind kind) {
  switch (kind) {
    case TrayIconEventKind::Click: return "Click";
    case TrayIconEventKind::DoubleClick: return "DoubleClick";
    case TrayIconEventKind::Enter: return "Enter";
    case TrayIconEventKind::Move: return "Move";
    case TrayIconEventKind::Leave: return "Leave";
  }
  return "Click";
}

std::string_view button_name(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return "Left";
    case MouseButton::Right: return "Right";
    case MouseButton::Middle: return "Middle";
  }
  return "Left";
}

void report_icon_event(TrayIcon& tray, const TrayIconEvent& event) {
  auto core = tray.app().core();
  if (!core) return;
  Json payload{{"id", tray.id()}, {"kind", kind_name(event.kind)}};
  if (event.kind == TrayIconEventKind::Click || event.kind == TrayIconEventKind::DoubleClick) {
    payload["button"] = button_name(event.button);
  }
  if (event.kind == TrayIconEventKind::Click) payload["buttonState"] = event.state == MouseButtonState::Up ? "Up" : "Down";
  core->events().emit(kTrayEventName, std::nullopt, payload);
}

std::expected<std::shared_ptr<PageMenu>, std::string> menu_for_tray(CallContext& call, std::uint32_t id) {
  ResourceTable& table = page_resources(call);
  auto menu = table.get<PageMenu>(id, ResourceKind::Menu);
  if (!menu) return menu;
  if ((*menu)->lent()) return std::unexpected(std::string("这个菜单正作为菜单栏显示，不能作为托盘菜单。"));
  return menu;
}

// The page menu named by the optional "menu" argument; null when the argument is absent.
std::expected<std::shared_ptr<PageMenu>, std::string> optional_tray_menu(CallContext& call, const Args& args) {
  if (!args.has("menu")) return nullptr;
  auto menu_id = resource_id(args, "menu");
  if (!menu_id) return std::unexpected(menu_id.error());
  return menu_for_tray(call, *menu_id);
}

CommandResult create(CallContext& call, const Args& args) {
  auto trays = call.app.facility<PageTrays>();
  auto id = optional_string(args, "id");
  if (!id) return std::unexpected(id.error());
  std::string tray_id = id->value_or(cat("tray-", trays->next_generated_id++));
  TrayIconBuilder builder(tray_id);
  auto icon = optional_image(call, args, "icon");
  if (!icon) return std::unexpected(icon.error());
  if (*icon) builder.icon(***icon);
  auto found_menu = optional_tray_menu(call, args);
  if (!found_menu) return std::unexpected(found_menu.error());
  std::shared_ptr<PageMenu> menu = *found_menu;
  if (menu) builder.menu(TrayMenu(menu->native()));
  for (auto [key, setter] : {std::pair{"tooltip", &TrayIconBuilder::tooltip}, std::pair{"title", &TrayIconBuilder::title}}) {
    auto text = optional_string(args, key);
    if (!text) return std::unexpected(text.error());
    if (*text) (builder.*setter)(std::move(**text));
  }
  if (args.has("showMenuOnLeftClick")) {
    auto left = args.boolean("showMenuOnLeftClick");
    if (!left) return std::unexpected(left.error());
    builder.show_menu_on_left_click(*left);
  }
  builder.on_tray_icon_event(report_icon_event);
  auto tray = builder.build(call.app);
  if (!tray) return std::unexpected(tray.error());
  std::uint64_t serial = trays->next_serial++;
  trays->trays.insert_or_assign(tray_id, PageTrays::Entry{serial, menu});
  return Json(page_resources(call).add(ResourceKind::Tray, std::make_shared<TrayHandle>(*tray, tray_id, serial)));
}

// The tray under "rid", when it is a live tray of the page's.
std::expected<std::shared_ptr<TrayHandle>, std::string> page_tray(CallContext& call, const Args& args) {
  auto id = resource_id(args);
  if (!id) return std::unexpected(id.error());
  auto handle = page_resources(call).get<TrayHandle>(*id, ResourceKind::Tray);
  if (!handle) return handle;
  if ((*handle)->serial == 0) {
    return std::unexpected(cat("托盘图标“", shown_input((*handle)->id), "”属于本程序，页面只能更改自己创建的托盘图标。"));
  }
  auto trays = call.app.facility<PageTrays>();
  auto live = trays->trays.find((*handle)->id);
  if (live == trays->trays.end() || live->second.serial != (*handle)->serial) {
    return std::unexpected(cat("托盘图标“", shown_input((*handle)->id), "”已经移除。"));
  }
  return handle;
}

CommandResult done(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(result.error());
  return Json(nullptr);
}

CommandResult change(CallContext& call, std::string_view operation, const Args& args) {
  auto handle = page_tray(call, args);
  if (!handle) return std::unexpected(handle.error());
  TrayIcon& tray = (*handle)->icon;
  if (operation == "set_icon") {
    auto icon = optional_image(call, args, "icon");
    if (!icon) return std::unexpected(icon.error());
    return done(tray.set_icon(*icon ? std::optional<Image>(***icon) : std::nullopt));
  }
  if (operation == "set_icon_as_template") {
    // Template icons are another platform's notion; here the icon shows as it is.
    auto as_template = args.boolean("asTemplate");
    if (!as_template) return std::unexpected(as_template.error());
    return Json(nullptr);
  }
  if (operation == "set_menu") {
    auto trays = call.app.facility<PageTrays>();
    auto found_menu = optional_tray_menu(call, args);
    if (!found_menu) return std::unexpected(found_menu.error());
    // No "menu" argument clears the tray's menu.
    std::shared_ptr<PageMenu> menu = *found_menu ? *found_menu : make_page_menu(call.app);
    if (auto set = tray.set_menu(TrayMenu(menu->native())); !set) return std::unexpected(set.error());
    trays->trays.at((*handle)->id).menu = std::move(menu);
    return Json(nullptr);
  }
  if (operation == "set_show_menu_on_left_click") {
    auto show = args.boolean("show");
    if (!show) return std::unexpected(show.error());
    return done(tray.set_show_menu_on_left_click(*show));
  }
  if (operation == "set_temp_dir_path") return std::unexpected(std::string(kTempDirRefused));
  if (operation == "set_title" || operation == "set_tooltip") {
    const char* key = operation == "set_title" ? "title" : "tooltip";
    auto text = optional_string(args, key);
    if (!text) return std::unexpected(text.error());
    return done(operation == "set_title" ? tray.set_title(std::move(*text)) : tray.set_tooltip(std::move(*text)));
  }
  // set_visible
  auto visible = args.boolean("visible");
  if (!visible) return std::unexpected(visible.error());
  return done(tray.set_visible(*visible));
}

CommandResult get_by_id(CallContext& call, const Args& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto tray = tray_by_id(call.app, *id);
  if (!tray) return Json(nullptr);
  auto trays = call.app.facility<PageTrays>();
  auto mine = trays->trays.find(*id);
  std::uint64_t serial = mine == trays->trays.end() ? 0 : mine->second.serial;
  return Json(page_resources(call).add(ResourceKind::Tray, std::make_shared<TrayHandle>(*tray, *id, serial)));
}

CommandResult is_shown_by_host(CallContext& call, const Args& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto tray = tray_by_id(call.app, *id);
  if (!tray) return std::unexpected(cat("没有托盘图标“", shown_input(*id), "”。"));
  return Json(tray->shown_by_host());
}

CommandResult remove_by_id(CallContext& call, const Args& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto trays = call.app.facility<PageTrays>();
  auto mine = trays->trays.find(*id);
  if (mine == trays->trays.end()) {
    if (tray_by_id(call.app, *id)) {
      return std::unexpected(cat("托盘图标“", shown_input(*id), "”属于本程序，页面只能移除自己创建的托盘图标。"));
    }
    return std::unexpected(cat("没有托盘图标“", shown_input(*id), "”。"));
  }
  (void)remove_tray_by_id(call.app, *id);
  trays->trays.erase(mine);
  return Json(nullptr);
}

}  // namespace

std::optional<CommandResult> invoke_tray_operation(CallContext& call, std::string_view operation, const Args& args) {
  if (operation == "new") return create(call, args);
  if (operation == "get_by_id") return get_by_id(call, args);
  if (operation == "is_shown_by_host") return is_shown_by_host(call, args);
  if (operation == "remove_by_id") return remove_by_id(call, args);
  if (operation == "set_icon" || operation == "set_icon_as_template" || operation == "set_menu" ||
      operation == "set_show_menu_on_left_click" || operation == "set_temp_dir_path" || operation == "set_title" ||
      operation == "set_tooltip" || operation == "set_visible") {
    return change(call, operation, args);
  }
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
