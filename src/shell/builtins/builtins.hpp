// The shell's own groups of built-in operations that pages may call, each one table.
#pragma once

#include <array>

#include "shell/bridge/operation_table.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

OperationGroup app_group();
OperationGroup event_group();
OperationGroup window_group();
OperationGroup image_group();
OperationGroup menu_group();
OperationGroup path_group();
OperationGroup resource_group();
OperationGroup tray_group();
OperationGroup webview_group();

// Every built-in group, for the application to register.
inline auto builtin_groups() {
  return std::array{app_group(),  event_group(),    window_group(), image_group(),  menu_group(),
          path_group(), resource_group(), tray_group(),   webview_group()};
}

// Application events travel on the same bus as page events.
CommandResult listen_to_event(CallContext& call, const Args& args);
CommandResult unlisten_event(CallContext& call, const Args& args);

// Granted so a page written for several desktops can ask, but only other platforms have an answer.
inline CommandResult other_platforms_only(CallContext& call, const Args&) {
  return std::unexpected(cat("这个平台不支持 ", call.name, "。"));
}

}  // namespace pavrin_lib::shell
