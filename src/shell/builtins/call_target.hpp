// The window a built-in call acts on: the one its "label" argument names, or the caller's own.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/bridge/operation_table.hpp"

namespace pavrin_lib::shell {

class WebWindow;

// No window of that label: not_found, the label and "”。" (not_found is kWindowNotFound or kWebViewNotFound).
inline constexpr std::string_view kWindowNotFound = "找不到窗口“";
inline constexpr std::string_view kWebViewNotFound = "找不到网页视图“";
std::expected<WebWindow*, std::string> call_target_window(CallContext& call, const Args& args,
                                                         std::string_view not_found);

}  // namespace pavrin_lib::shell
