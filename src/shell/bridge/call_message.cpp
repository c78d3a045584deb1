// Checks a page call's bounds before parsing it, so that no message can overflow the stack or memory.
#include "shell/bridge/call_message.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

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

// Follows a failed parse to the argument it failed in, so that the answer can name it and the problem.
class FailureLocator : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    open_.push_back({});
    return true;
  }
  bool key(string_t& name) override {
    open_.back() = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    open_.push_back({});
    return true;
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    problem_ = problem_of(error);
    // Within `args`: the top-level key of args names the argument (it is empty while its key itself failed).
    if (open_.size() >= 2 && open_[0] == std::optional<std::string>("args")) argument_ = open_[1].value_or("");
    return false;
  }

  // The answer for the failure seen, or none when it was not inside an argument.
  std::optional<std::string> answer() const {
    if (!argument_) return std::nullopt;
    if (argument_->empty()) return cat("有一个参数名无法读取：", problem_, "。");
    return cat("参数“", shown_input(*argument_), "”的值无法读取：", problem_, "。");
  }

 private:
  static std::string_view problem_of(const nlohmann::detail::exception& error) {
    const std::string_view what = error.what();
    static constexpr std::pair<std::string_view, std::string_view> kProblems[] = {
        {"number overflow", "数超出了可以表示的范围"},
        {"surrogate", "字符串里有不成对的 UTF-16 代理项"},
        {"ill-formed UTF-8", "字符串不是有效的 UTF-8"},
        {"control character", "字符串里有未转义的控制字符"},
    };
    for (const auto& [sign, problem] : kProblems) {
      if (what.find(sign) != std::string_view::npos) return problem;
    }
    return "它不是有效的 JSON";
  }
  // Object keys are remembered while their value is read; arrays have none.
  bool value() { return true; }
  bool close() {
    if (!open_.empty()) open_.pop_back();
    return true;
  }

  std::vector<std::optional<std::string>> open_;
  std::string_view problem_;
  std::optional<std::string> argument_;
};

// The answer for text that is not JSON: one naming the argument and the problem where there is one.
std::string unreadable_call(std::string_view raw) {
  FailureLocator locator;
  (void)Json::sax_parse(raw, &locator, nlohmann::detail::input_format_t::json, false);
  return locator.answer().value_or(std::string(kMalformedCallText));
}

}  // namespace

std::expected<CallMessage, std::string> parse_call_message(std::string_view raw, std::string_view token) {
  if (raw.size() > kMaxCallMessageBytes) return std::unexpected(std::string(kCallTooLargeText));
  if (nests_deeper_than(raw, kMaxCallMessageDepth)) return std::unexpected(std::string(kCallTooDeepText));
  Json message = Json::parse(raw, nullptr, false);
  if (message.is_discarded()) return std::unexpected(unreadable_call(raw));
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
  std::vector<std::uint64_t> callbacks;
  if (auto listed = message.find("callbacks"); listed != message.end()) {
    if (!listed->is_array()) return std::unexpected(std::string(kMalformedCallText));
    for (const Json& id : *listed) {
      if (!id.is_number_unsigned()) return std::unexpected(std::string(kMalformedCallText));
      callbacks.push_back(id.get<std::uint64_t>());
    }
  }
  return CallMessage{name->get<std::string>(), std::move(*args), std::move(callbacks)};
}

}  // namespace pavrin_lib::shell
