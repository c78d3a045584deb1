// The "webview" group: the web views by label, their place and size, and the developer tools.
#include "shell/app_core.hpp"
#include "shell/builtins.hpp"
#include "shell/text_cat.hpp"
#include "shell/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

// Developer tools exist only in the testing build; a released program never offers them.
#ifdef PAVRIN_TESTING
constexpr bool kDeveloperTools = true;
#else
constexpr bool kDeveloperTools = false;
#endif

constexpr std::string_view kNoDeveloperTools = "the developer tools are available only in the testing build";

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

}  // namespace

std::optional<CommandResult> invoke_webview_operation(CallContext& call, std::string_view operation, const Args& args) {
  // Every window holds one web view under its own label.
  if (operation == "list") return Json(call.core.window_labels());
  std::string label(call.window_label);
  if (args.has("label")) {
    auto named = args.string("label");
    if (!named) return std::unexpected(named.error());
    label = std::move(*named);
  }
  WebWindow* window = call.core.window(label);
  if (!window) return std::unexpected(cat("web view not found: ", label));
  GtkWidget* view = GTK_WIDGET(window->view());
  int scale = gtk_widget_get_scale_factor(view);
  if (operation == "position") {
    // Within its window: below a menu bar when the window has one.
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(view, GTK_WIDGET(window->gtk_window()), 0, 0, &x, &y);
    return Json{{"x", x * scale}, {"y", y * scale}};
  }
  if (operation == "size") {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    return Json{{"width", allocation.width * scale}, {"height", allocation.height * scale}};
  }
  if (operation == "toggle_devtools") return toggle_devtools(*window);
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
