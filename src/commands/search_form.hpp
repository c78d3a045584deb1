// What a text is searched by: lower case without accents, with Chinese characters spelled in pinyin.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pavrin_lib::commands {

// A user types what they read without accents, and Chinese by its pinyin, whole or by initials.
struct SearchForm {
  // Each Chinese character as its syllable, the syllables of one run joined: a text read as
  // "ri zhi viewer" gives "rizhi viewer".
  std::string spelled;
  // The same with each syllable cut to its first letter: "rz viewer".
  std::string initials;
};

// Lossy UTF-8 in; ASCII out wherever ICU knows a Latin form (other scripts stay as they are, in lower
// case). Any text has a form: the one failure is an ICU that cannot build its transliterator.
std::expected<SearchForm, std::string> search_form(std::string_view utf8);

inline constexpr std::string_view kTransliterationUnavailableText = "系统的 ICU 库无法提供拼音转换。";

}  // namespace pavrin_lib::commands
