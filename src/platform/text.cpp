// Title and path text rules, with ICU doing the Unicode work (decoding, White_Space, case mapping).
#include "platform/text.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace pavrin_lib::platform {

namespace {

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  // ICU substitutes U+FFFD per maximal subpart of an ill-formed sequence.
  return to_utf8(icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
}

std::string decode_title_bytes(std::string_view bytes) {
  std::string text = decode_utf8_lossy(bytes);
  // U+0000 is a single zero byte in UTF-8, and a decoded text has no other zero bytes.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool is_blank(std::string_view utf8) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    if (!u_hasBinaryProperty(text.char32At(i), UCHAR_WHITE_SPACE)) return false;
  }
  return true;
}

std::string displayed_title(std::string decoded) {
  if (is_blank(decoded)) return std::string(kUntitledWindowTitle);
  return decoded;
}

std::string title_sort_key(std::string_view utf8) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  return to_utf8(text);
}

void sort_by_title(std::vector<WindowInfo>& windows) {
  std::vector<std::pair<std::string, WindowInfo>> keyed;
  keyed.reserve(windows.size());
  for (auto& window : windows) keyed.emplace_back(title_sort_key(window.title), std::move(window));
  // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp-like), so UTF-8 order holds.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, WindowInfo>::first);
  windows.clear();
  for (auto& [key, window] : keyed) windows.push_back(std::move(window));
}

}  // namespace pavrin_lib::platform
