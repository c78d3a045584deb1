// The shell's own groups of built-in operations that pages may call.
#pragma once

#include <optional>
#include <string_view>

#include "shell/core/shell_handle.hpp"
#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class ShellCore;

// Who is calling: the application and the label of the window whose page made the call.
struct CallContext {
  ShellCore& core;
  ShellHandle app;
  std::string_view window_label;
};

// Each answers nullopt for an operation it does not serve.
std::optional<CommandResult> invoke_app_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_event_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_window_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_image_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_menu_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_path_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_resource_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_tray_operation(CallContext& call, std::string_view operation, const Args& args);
std::optional<CommandResult> invoke_webview_operation(CallContext& call, std::string_view operation, const Args& args);

}  // namespace pavrin_lib::shell
