// Reading one page call from the text the page posted: size and nesting bounds, JSON, token, shape.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

// Far above any real call (the largest are image bytes), far below what would exhaust memory.
inline constexpr std::size_t kMaxCallMessageBytes = 16u << 20;
// JSON values are copied, written and compared recursively; a bound on nesting keeps that off the stack's
// edge. Real calls nest a few levels (menus within menus).
inline constexpr std::size_t kMaxCallMessageDepth = 256;

inline constexpr std::string_view kForeignSenderText = "只接受本程序自己页面发来的调用。";
inline constexpr std::string_view kMalformedCallText = "调用格式不正确：需要命令名和 JSON 对象形式的参数。";
inline constexpr std::string_view kCallTooLargeText = "调用消息超过 16 MiB，已拒绝。";
inline constexpr std::string_view kCallTooDeepText = "调用消息的嵌套超过 256 层，已拒绝。";

struct CallMessage {
  std::string name;
  Json args;  // an object, or null for none
  // The ids of the functions the page passed in this call; a callback naming any other is refused.
  std::vector<std::uint64_t> callbacks;
};

// The message must be at most kMaxCallMessageBytes, nest at most kMaxCallMessageDepth arrays and objects,
// be a JSON object carrying `token` equal to the page's secret, a string `name`, an object (or null)
// `args` and, optionally, `callbacks`, an array of ids. Never throws for any input, and never recurses deeper than the bound.
std::expected<CallMessage, std::string> parse_call_message(std::string_view raw, std::string_view token);

}  // namespace pavrin_lib::shell
