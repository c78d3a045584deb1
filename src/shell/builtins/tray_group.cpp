// The "tray" group: tray icons the page creates in the shell's tray registry, beside the
// program's own, which the page may look up but not change or remove. What a host tells about a
// page tray's icon (a middle click, scrolling) reaches the pages as the event "pavrin://tray-event";
// their menus report selections as "pavrin://menu-event". Whether a host shows a tray, the program's included, is asked with
// "is_shown_by_host" and followed through the event "pavrin://tray-host".
#include <algorithm>
#include <map>
#include <utility>

#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/menu/page_menu.hpp"
#include "shell/builtins/page_resources.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/tray/tray_icon.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "tray";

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

constexpr std::pair<ScrollDirection, std::string_view> kScrollDirectionNames[] = {
    {ScrollDirection::Up, "Up"},
    {ScrollDirection::Down, "Down"},
    {ScrollDirection::Left, "Left"},
    {ScrollDirection::Right, "Right"},
};

// The payload's form for each kind: a middle click as a click of the middle button let go.
Json icon_event_payload(const TrayIcon& tray, const TrayIconEvent& event) {
  switch (event.kind) {
    case TrayIconEventKind::MiddleClick:
      return {{"id", tray.id()}, {"kind", "Click"}, {"button", "Middle"}, {"buttonState", "Up"}};
    case TrayIconEventKind::Scroll: {
      auto name = std::ranges::find(kScrollDirectionNames, event.direction,
                                    &std::pair<ScrollDirection, std::string_view>::first);
      return {{"id", tray.id()}, {"kind", "Scroll"}, {"delta", event.delta}, {"direction", name->second}};
    }
  }
  std::unreachable();
}

void report_icon_event(TrayIcon& tray, const TrayIconEvent& event) {
  auto core = tray.app().core();
  if (!core) return;
  core->events().emit(kTrayEventName, std::nullopt, icon_event_payload(tray, event));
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

// The changes of a live tray of the page's under "rid".
template <CommandResult (*change)(CallContext& call, TrayHandle& handle, const Args& args)>
CommandResult on_page_tray(CallContext& call, const Args& args) {
  auto handle = page_tray(call, args);
  if (!handle) return std::unexpected(handle.error());
  return change(call, **handle, args);
}

CommandResult set_icon(CallContext& call, TrayHandle& handle, const Args& args) {
  auto icon = optional_image(call, args, "icon");
  if (!icon) return std::unexpected(icon.error());
  return done(handle.icon.set_icon(*icon ? std::optional<Image>(***icon) : std::nullopt));
}

// Template icons are another platform's notion; here the icon shows as it is.
CommandResult set_icon_as_template(CallContext&, TrayHandle&, const Args& args) {
  auto as_template = args.boolean("asTemplate");
  if (!as_template) return std::unexpected(as_template.error());
  return Json(nullptr);
}

CommandResult set_menu(CallContext& call, TrayHandle& handle, const Args& args) {
  auto trays = call.app.facility<PageTrays>();
  auto found_menu = optional_tray_menu(call, args);
  if (!found_menu) return std::unexpected(found_menu.error());
  // No "menu" argument clears the tray's menu.
  std::shared_ptr<PageMenu> menu = *found_menu ? *found_menu : make_page_menu(call.app);
  if (auto set = handle.icon.set_menu(TrayMenu(menu->native())); !set) return std::unexpected(set.error());
  trays->trays.at(handle.id).menu = std::move(menu);
  return Json(nullptr);
}

CommandResult set_show_menu_on_left_click(CallContext&, TrayHandle& handle, const Args& args) {
  auto show = args.boolean("show");
  if (!show) return std::unexpected(show.error());
  return done(handle.icon.set_show_menu_on_left_click(*show));
}

CommandResult set_temp_dir_path(CallContext&, TrayHandle&, const Args&) {
  return std::unexpected(std::string(kTempDirRefused));
}

CommandResult set_title(CallContext&, TrayHandle& handle, const Args& args) {
  auto text = optional_string(args, "title");
  if (!text) return std::unexpected(text.error());
  return done(handle.icon.set_title(std::move(*text)));
}

CommandResult set_tooltip(CallContext&, TrayHandle& handle, const Args& args) {
  auto text = optional_string(args, "tooltip");
  if (!text) return std::unexpected(text.error());
  return done(handle.icon.set_tooltip(std::move(*text)));
}

CommandResult set_visible(CallContext&, TrayHandle& handle, const Args& args) {
  auto visible = args.boolean("visible");
  if (!visible) return std::unexpected(visible.error());
  return done(handle.icon.set_visible(*visible));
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

const Operation kOperations[] = {
    {"new", true, create},
    {"get_by_id", true, get_by_id},
    {"is_shown_by_host", true, is_shown_by_host},
    {"remove_by_id", true, remove_by_id},
    {"set_icon", true, on_page_tray<set_icon>},
    {"set_icon_as_template", true, on_page_tray<set_icon_as_template>},
    {"set_menu", true, on_page_tray<set_menu>},
    {"set_show_menu_on_left_click", true, on_page_tray<set_show_menu_on_left_click>},
    {"set_temp_dir_path", true, on_page_tray<set_temp_dir_path>},
    {"set_title", true, on_page_tray<set_title>},
    {"set_tooltip", true, on_page_tray<set_tooltip>},
    {"set_visible", true, on_page_tray<set_visible>},
};

}  // namespace

OperationGroup tray_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
