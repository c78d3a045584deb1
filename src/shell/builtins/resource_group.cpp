// The "resource" group: the page releases an object it created.
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/page_resources.hpp"

namespace pavrin_lib::shell {

std::optional<CommandResult> invoke_resource_operation(CallContext& call, std::string_view operation, const Args& args) {
  if (operation == "close") {
    auto id = resource_id(args);
    if (!id) return std::unexpected(id.error());
    if (auto closed = page_resources(call).close(*id); !closed) return std::unexpected(closed.error());
    return Json(nullptr);
  }
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
