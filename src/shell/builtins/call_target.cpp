// Resolving the "label" argument of window and web view operations against the open windows.
#include "shell/builtins/call_target.hpp"

#include "shell/core/shell_core.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

std::expected<WebWindow*, std::string> call_target_window(CallContext& call, const Args& args,
                                                         std::string_view not_found) {
  std::string label(call.window_label);
  if (args.has("label")) {
    auto named = args.string("label");
    if (!named) return std::unexpected(named.error());
    label = std::move(*named);
  }
  WebWindow* window = call.core.window(label);
  if (!window) return std::unexpected(cat(not_found, shown_input(label), "”。"));
  return window;
}

}  // namespace pavrin_lib::shell
