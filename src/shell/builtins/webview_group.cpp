// The "webview" group: the web views by label, their place and size, and the developer tools.
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/call_target.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "webview";

// Developer tools exist only in the testing build; a released program never offers them.
#ifdef PAVRIN_TESTING
constexpr bool kDeveloperTools = true;
#else
constexpr bool kDeveloperTools = false;
#endif

constexpr std::string_view kNoDeveloperTools = "开发者工具只在测试版本中提供。";

CommandResult toggle_devtools(WebWindow& window) {
  if constexpr (!kDeveloperTools) {
    return std::unexpected(std::string(kNoDeveloperTools));
  } else {
    WebKitWebView* view = window.view();
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a view of its own only while it is open.
    bool open = webkit_web_inspector_get_web_view(inspector) != nullptr;
    if (open) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
    return Json(!open);
  }
}

// Every window holds one web view under its own label.
CommandResult list(CallContext& call, const Args&) { return Json(call.core.window_labels()); }

// The operations on the web view the call names, or the caller's own.
template <CommandResult (*operation)(WebWindow&)>
CommandResult on_view(CallContext& call, const Args& args) {
  auto target = call_target_window(call, args, kWebViewNotFound);
  if (!target) return std::unexpected(target.error());
  return operation(**target);
}

// Within its window: below a menu bar when the window has one.
CommandResult position(WebWindow& window) {
  GtkWidget* view = GTK_WIDGET(window.view());
  int scale = gtk_widget_get_scale_factor(view);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view, GTK_WIDGET(window.gtk_window()), 0, 0, &x, &y);
  return Json{{"x", x * scale}, {"y", y * scale}};
}

CommandResult size(WebWindow& window) {
  GtkWidget* view = GTK_WIDGET(window.view());
  int scale = gtk_widget_get_scale_factor(view);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(view, &allocation);
  return Json{{"width", allocation.width * scale}, {"height", allocation.height * scale}};
}

const Operation kOperations[] = {
    {"list", true, list},
    {"position", true, on_view<position>},
    {"size", true, on_view<size>},
    {"toggle_devtools", true, on_view<toggle_devtools>},
    {"create", false, nullptr},
    {"close", false, nullptr},
    {"set_position", false, nullptr},
    {"set_size", false, nullptr},
    {"set_focus", false, nullptr},
    {"set_zoom", false, nullptr},
    {"reparent", false, nullptr},
    {"clear_all_browsing_data", false, nullptr},
    {"print", false, nullptr},
};

}  // namespace

OperationGroup webview_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
