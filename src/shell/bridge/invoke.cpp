// Names without a dot go to the program's handler; "group.operation" is checked, then served.
#include "shell/bridge/invoke.hpp"

#include <atomic>

#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/bridge/access_list.hpp"
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"

namespace pavrin_lib::shell {

namespace {

std::atomic<std::uint64_t> commands_run{0};

// Fixed forms the page's side knows; only the repeated name is cut short.
std::string not_found(std::string_view name) { return cat("Command ", shown_input(name), " not found"); }
std::string not_allowed(std::string_view name) { return cat("Command ", shown_input(name), " not allowed by ACL"); }

using Group = std::optional<CommandResult> (*)(CallContext&, std::string_view, const Args&);

Group shell_group(std::string_view group) {
  if (group == "app") return invoke_app_operation;
  if (group == "event") return invoke_event_operation;
  if (group == "window") return invoke_window_operation;
  if (group == "image") return invoke_image_operation;
  if (group == "menu") return invoke_menu_operation;
  if (group == "path") return invoke_path_operation;
  if (group == "resource") return invoke_resource_operation;
  if (group == "tray") return invoke_tray_operation;
  if (group == "webview") return invoke_webview_operation;
  return nullptr;
}

}  // namespace

CommandResult invoke_command(ShellCore& core, std::string_view window_label, std::string_view name, const Args& args) {
  ShellHandle app = core.handle();
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    if (!core.command_handler) return std::unexpected(not_found(name));
    commands_run.fetch_add(1, std::memory_order_relaxed);
    std::optional<CommandResult> result = core.command_handler(name, args, app);
    return result ? std::move(*result) : std::unexpected(not_found(name));
  }

  std::string_view group = name.substr(0, dot);
  std::string_view operation = name.substr(dot + 1);
  switch (page_access(window_label, group, operation)) {
    case Access::UnknownGroup: return std::unexpected(not_found(name));
    case Access::Refused: return std::unexpected(not_allowed(name));
    case Access::Granted: break;
  }

  for (auto& plugin : core.plugins) {
    if (plugin->name() != group) continue;
    std::optional<CommandResult> result = plugin->invoke(operation, args, app);
    return result ? std::move(*result) : std::unexpected(not_found(name));
  }
  if (Group serve = shell_group(group)) {
    CallContext call{core, app, window_label};
    std::optional<CommandResult> result = serve(call, operation, args);
    if (result) return std::move(*result);
  }
  return std::unexpected(not_found(name));
}

std::uint64_t program_commands_run() { return commands_run.load(std::memory_order_relaxed); }

}  // namespace pavrin_lib::shell
