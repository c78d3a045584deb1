// The declarative access list of built-in operations: deny by default, one row per operation.
#include "shell/bridge/access_list.hpp"

#include <algorithm>
#include <array>

namespace pavrin_lib::shell {

namespace {

struct Rule {
  std::string_view group;
  std::string_view operation;
  bool granted;
};

// Only pages in these windows are granted anything.
constexpr std::array kScopedWindows{std::string_view("main")};

constexpr Rule kRules[] = {
    // app
    {"app", "name", true},
    {"app", "version", true},
    {"app", "identifier", true},
    {"app", "shell_version", true},
    {"app", "package_kind", true},
    {"app", "supports_multiple_windows", true},
    {"app", "listen", true},
    {"app", "unlisten", true},
    {"app", "show", false},
    {"app", "hide", false},
    {"app", "exit", false},
    {"app", "restart", false},
    {"app", "default_window_icon", false},
    {"app", "set_theme", false},

    // event
    {"event", "emit", true},
    {"event", "emit_to", true},
    {"event", "listen", true},
    {"event", "unlisten", true},

    // window: read-only queries and toggle-maximise only
    {"window", "list", true},
    {"window", "title", true},
    {"window", "theme", true},
    {"window", "scale_factor", true},
    {"window", "inner_position", true},
    {"window", "outer_position", true},
    {"window", "inner_size", true},
    {"window", "outer_size", true},
    {"window", "current_monitor", true},
    {"window", "primary_monitor", true},
    {"window", "available_monitors", true},
    {"window", "monitor_from_point", true},
    {"window", "cursor_position", true},
    {"window", "is_visible", true},
    {"window", "is_focused", true},
    {"window", "is_maximized", true},
    {"window", "is_minimized", true},
    {"window", "is_fullscreen", true},
    {"window", "is_decorated", true},
    {"window", "is_resizable", true},
    {"window", "is_maximizable", true},
    {"window", "is_minimizable", true},
    {"window", "is_closable", true},
    {"window", "is_enabled", true},
    {"window", "is_always_on_top", true},
    {"window", "toggle_maximize", true},
    {"window", "is_document_edited", true},        // answered on other platforms only
    {"window", "is_title_bar_transparent", true},  // answered on other platforms only
    {"window", "show", false},
    {"window", "hide", false},
    {"window", "close", false},
    {"window", "destroy", false},
    {"window", "center", false},
    {"window", "set_size", false},
    {"window", "set_min_size", false},
    {"window", "set_max_size", false},
    {"window", "set_position", false},
    {"window", "set_always_on_top", false},
    {"window", "set_always_on_bottom", false},
    {"window", "minimize", false},
    {"window", "unminimize", false},
    {"window", "maximize", false},
    {"window", "unmaximize", false},
    {"window", "set_title", false},
    {"window", "set_focus", false},
    {"window", "set_fullscreen", false},
    {"window", "set_decorations", false},
    {"window", "set_resizable", false},
    {"window", "set_icon", false},
    {"window", "set_skip_taskbar", false},
    {"window", "set_enabled", false},
    {"window", "set_content_protected", false},
    {"window", "start_dragging", false},
    {"window", "request_user_attention", false},

    // image
    {"image", "new", true},
    {"image", "from_bytes", true},
    {"image", "from_path", true},
    {"image", "rgba", true},
    {"image", "size", true},

    // menu
    {"menu", "new", true},
    {"menu", "create_default", true},
    {"menu", "append", true},
    {"menu", "prepend", true},
    {"menu", "insert", true},
    {"menu", "remove", true},
    {"menu", "remove_at", true},
    {"menu", "items", true},
    {"menu", "get", true},
    {"menu", "popup", true},
    {"menu", "text", true},
    {"menu", "set_text", true},
    {"menu", "set_icon", true},
    {"menu", "is_enabled", true},
    {"menu", "set_enabled", true},
    {"menu", "is_checked", true},
    {"menu", "set_checked", true},
    {"menu", "set_accelerator", true},
    {"menu", "set_as_app_menu", true},
    {"menu", "set_as_window_menu", true},
    {"menu", "set_as_windows_menu_for_nsapp", true},
    {"menu", "set_as_help_menu_for_nsapp", true},

    // path
    {"path", "resolve_directory", true},
    {"path", "resolve", true},
    {"path", "normalize", true},
    {"path", "join", true},
    {"path", "dirname", true},
    {"path", "extname", true},
    {"path", "basename", true},
    {"path", "is_absolute", true},

    // resource
    {"resource", "close", true},

    // tray
    {"tray", "new", true},
    {"tray", "get_by_id", true},
    {"tray", "is_shown_by_host", true},
    {"tray", "remove_by_id", true},
    {"tray", "set_icon", true},
    {"tray", "set_icon_as_template", true},
    {"tray", "set_menu", true},
    {"tray", "set_show_menu_on_left_click", true},
    {"tray", "set_temp_dir_path", true},
    {"tray", "set_title", true},
    {"tray", "set_tooltip", true},
    {"tray", "set_visible", true},

    // webview
    {"webview", "list", true},
    {"webview", "position", true},
    {"webview", "size", true},
    {"webview", "toggle_devtools", true},
    {"webview", "create", false},
    {"webview", "close", false},
    {"webview", "set_position", false},
    {"webview", "set_size", false},
    {"webview", "set_focus", false},
    {"webview", "set_zoom", false},
    {"webview", "reparent", false},
    {"webview", "clear_all_browsing_data", false},
    {"webview", "print", false},

    // global_shortcut (served by the plugin of that name)
    {"global_shortcut", "register", true},
    {"global_shortcut", "unregister", true},
    {"global_shortcut", "is_registered", false},
    {"global_shortcut", "register_all", false},
    {"global_shortcut", "unregister_all", false},

    // desktop_watch (served by the plugin of that name; statistics only in testing builds)
    {"desktop_watch", "listen", true},
    {"desktop_watch", "statistics", true},
};

}  // namespace

Access page_access(std::string_view window_label, std::string_view group, std::string_view operation) {
  bool known_group = false;
  const Rule* match = nullptr;
  for (const Rule& rule : kRules) {
    if (rule.group != group) continue;
    known_group = true;
    if (rule.operation == operation) {
      match = &rule;
      break;
    }
  }
  if (!known_group) return Access::UnknownGroup;
  bool in_scope = std::ranges::find(kScopedWindows, window_label) != kScopedWindows.end();
  return match && match->granted && in_scope ? Access::Granted : Access::Refused;
}

}  // namespace pavrin_lib::shell
