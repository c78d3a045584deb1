// The one table of hostile argument values the fuzz and churn tests share.
#include "support/hostile_inputs.hpp"

#include <cstdint>
#include <limits>

namespace pavrin_test {

using pavrin_lib::shell::Json;

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

Json nested_array(std::size_t depth) {
  Json value = 0;
  for (std::size_t i = 0; i < depth; ++i) value = Json::array({std::move(value)});
  return value;
}

bool has_chinese(std::string_view text) {
  // A CJK ideograph (U+4E00..U+9FFF), told by its UTF-8 lead byte; punctuation alone does not count.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xE4 && lead <= 0xE9) return true;
  }
  return false;
}

}  // namespace

const std::vector<HostileInput>& hostile_inputs() {
  static const std::vector<HostileInput> inputs = {
      {"a 1 MiB text", std::string(1u << 20, 'x')},
      {"70,000 Chinese characters", repeated("标", 70'000)},
      {"control characters and NUL", std::string("a\0b\n\tc\x1b[31m\x7f\xc2\x85", 14)},
      {"an empty text", ""},
      {"a text of spaces", std::string(300, ' ')},
      {"a negative integer", -5},
      {"the largest unsigned integer", std::numeric_limits<std::uint64_t>::max()},
      {"the smallest integer", std::numeric_limits<std::int64_t>::min()},
      {"a fraction", 1.5},
      {"a huge number", 1e308},
      {"true", true},
      {"null", nullptr},
      {"an empty array", Json::array()},
      {"an object", Json{{"x", std::string(100'000, 'y')}}},
      {"an array nested 200 deep", nested_array(200)},
      {"10,000 texts", Json(std::vector<std::string>(10'000, "ZZZZ"))},
  };
  return inputs;
}

std::vector<std::string> hostile_texts() {
  std::vector<std::string> texts;
  for (const auto& input : hostile_inputs()) {
    if (input.value.is_string()) texts.push_back(input.value.get<std::string>());
  }
  return texts;
}

std::string answer_problem(std::string_view answer) {
  if (answer.size() > kLongestAnswerBytes) return std::to_string(answer.size()) + " bytes long";
  // The fixed forms of the shell's routing answers are the one exception (the page knows them).
  if (answer.starts_with("Command ")) return {};
  if (!answer.ends_with("。")) return "not a sentence";
  if (!has_chinese(answer)) return "not in Chinese";
  return {};
}

}  // namespace pavrin_test
