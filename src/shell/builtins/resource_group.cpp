// The "resource" group: the page releases an object it created.
#include "shell/builtins/builtins.hpp"
#include "shell/builtins/page_resources.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "resource";

CommandResult close_resource(CallContext& call, const Args& args) {
  auto id = resource_id(args);
  if (!id) return std::unexpected(id.error());
  if (auto closed = page_resources(call).close(*id); !closed) return std::unexpected(closed.error());
  return Json(nullptr);
}

const Operation kOperations[] = {
    {"close", true, close_resource},
};

}  // namespace

OperationGroup resource_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
