// Checks a page call's bounds before parsing it, so that no message can overflow the stack or memory.
#include "shell/bridge/call_message.hpp"

namespace pavrin_lib::shell {

namespace {

// The deepest nesting of arrays and objects, stopping as soon as it passes the limit. Brackets inside
// strings do not count; malformed text is left for the parser to reject.
bool nests_deeper_than(std::string_view raw, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : raw) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::expected<CallMessage, std::string> parse_call_message(std::string_view raw, std::string_view token) {
  if (raw.size() > kMaxCallMessageBytes) return std::unexpected(std::string(kCallTooLargeText));
  if (nests_deeper_than(raw, kMaxCallMessageDepth)) return std::unexpected(std::string(kCallTooDeepText));
  Json message = Json::parse(raw, nullptr, false);
  if (!message.is_object()) return std::unexpected(std::string(kMalformedCallText));
  auto sent_token = message.find("token");
  if (sent_token == message.end() || !sent_token->is_string() ||
      sent_token->get_ref<const std::string&>() != token) {
    return std::unexpected(std::string(kForeignSenderText));
  }
  auto name = message.find("name");
  auto args = message.find("args");
  if (name == message.end() || !name->is_string() || args == message.end() ||
      !(args->is_object() || args->is_null())) {
    return std::unexpected(std::string(kMalformedCallText));
  }
  return CallMessage{name->get<std::string>(), std::move(*args)};
}

}  // namespace pavrin_lib::shell
