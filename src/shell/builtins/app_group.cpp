// The "app" group: the application's identity, and listeners for application events.
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"

namespace pavrin_lib::shell {

namespace {

// The shell is versioned together with the program it is built into.
constexpr std::string_view kShellVersion = "0.2.0";

}  // namespace

std::optional<CommandResult> invoke_app_operation(CallContext& call, std::string_view operation, const Args& args) {
  const AppConfig& config = call.core.config();
  if (operation == "name") return Json(config.product_name);
  if (operation == "version") return Json(config.version);
  if (operation == "identifier") return Json(config.identifier);
  if (operation == "shell_version") return Json(kShellVersion);
  // A plain executable: the shell does not know of any installer package around it.
  if (operation == "package_kind") return Json("executable");
  if (operation == "supports_multiple_windows") return Json(true);
  // Application events travel on the same bus as page events.
  if (operation == "listen" || operation == "unlisten") return invoke_event_operation(call, operation, args);
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
