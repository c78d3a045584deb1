// The script that gives the page window.pavrin.invoke.
#pragma once

#include <string>
#include <string_view>

namespace pavrin_lib::shell {

// The name of the WebKit script-message channel the script posts to.
inline constexpr const char* kBridgeChannel = "pavrin";

// The token is a per-window secret that only this script knows, so other frames cannot post calls.
std::string bridge_script(std::string_view token);

}  // namespace pavrin_lib::shell
