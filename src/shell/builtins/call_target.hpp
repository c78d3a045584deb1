// The window a built-in call acts on: the one its "label" argument names, or the caller's own.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/builtins/builtins.hpp"

namespace pavrin_lib::shell {

class WebWindow;

// `noun` names the thing in the error text ("window", "web view").
std::expected<WebWindow*, std::string> call_target_window(CallContext& call, const Args& args, std::string_view noun);

}  // namespace pavrin_lib::shell
