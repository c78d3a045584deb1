// The text of our KWin script, made for one connection of ours.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pavrin_lib::platform::kwin {

inline constexpr std::string_view kLinkNameRefusedText = "无法准备 KWin 的窗口控制脚本：总线名称无效。";

// The script, calling back only to link_name (a unique bus name such as ":1.42"); any other text is
// refused.
std::expected<std::string, std::string> window_script(std::string_view link_name);

}  // namespace pavrin_lib::platform::kwin
