// The "app" group: the application's identity, and listeners for application events.
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "app";

// The shell is versioned together with the program it is built into.
constexpr std::string_view kShellVersion = "0.2.0";

CommandResult name(CallContext& call, const Args&) { return Json(call.core.config().product_name); }
CommandResult version(CallContext& call, const Args&) { return Json(call.core.config().version); }
CommandResult identifier(CallContext& call, const Args&) { return Json(call.core.config().identifier); }
CommandResult shell_version(CallContext&, const Args&) { return Json(kShellVersion); }
// A plain executable: the shell does not know of any installer package around it.
CommandResult package_kind(CallContext&, const Args&) { return Json("executable"); }
CommandResult supports_multiple_windows(CallContext&, const Args&) { return Json(true); }

const Operation kOperations[] = {
    {"name", true, name},
    {"version", true, version},
    {"identifier", true, identifier},
    {"shell_version", true, shell_version},
    {"package_kind", true, package_kind},
    {"supports_multiple_windows", true, supports_multiple_windows},
    {"listen", true, listen_to_event},
    {"unlisten", true, unlisten_event},
    {"show", false, nullptr},
    {"hide", false, nullptr},
    {"exit", false, nullptr},
    {"restart", false, nullptr},
    {"default_window_icon", false, nullptr},
    {"set_theme", false, nullptr},
};

}  // namespace

OperationGroup app_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
