// Search forms through ICU's transliteration: Han-Latin gives each character its Mandarin reading,
// Latin-ASCII drops the accents, Lower the case.
#include "commands/search_form.hpp"

#include <cstdint>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

namespace pavrin_lib::commands {

namespace {

std::unique_ptr<icu::Transliterator> make_transliterator(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> made(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) made.reset();
  return made;
}

// Built once each, as building parses the rules, which costs far more than using them. Commands all
// run on the UI thread, so an instance is never used by two callers at once.
const icu::Transliterator* chinese() {
  static const auto instance = make_transliterator("Han-Latin; Latin-ASCII; Lower");
  return instance.get();
}

// The text between Chinese characters goes without Han-Latin, which would put a space after a full
// stop before a letter (".odt" would become ". odt").
const icu::Transliterator* other() {
  static const auto instance = make_transliterator("Latin-ASCII; Lower");
  return instance.get();
}

bool is_han(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::expected<SearchForm, std::string> search_form(std::string_view utf8) {
  const icu::Transliterator* spell = chinese();
  const icu::Transliterator* fold = other();
  if (spell == nullptr || fold == nullptr) return std::unexpected(std::string(kTransliterationUnavailableText));
  const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));

  SearchForm form;
  std::int32_t start = 0;
  while (start < text.length()) {
    std::int32_t end = text.moveIndex32(start, 1);
    if (is_han(text.char32At(start))) {
      // One character at a time: Han-Latin reads characters, not words, and puts a space after
      // each syllable, which would keep "rizhi" from matching.
      icu::UnicodeString syllable(text, start, end - start);
      spell->transliterate(syllable);
      const std::string spelled = to_utf8(syllable.trim());
      form.spelled += spelled;
      // A character ICU has no reading for stays itself, and is its own initial.
      form.initials += !spelled.empty() && is_ascii_letter(spelled.front()) ? spelled.substr(0, 1) : spelled;
    } else {
      while (end < text.length() && !is_han(text.char32At(end))) end = text.moveIndex32(end, 1);
      icu::UnicodeString run(text, start, end - start);
      fold->transliterate(run);
      const std::string other = to_utf8(run);
      form.spelled += other;
      form.initials += other;
    }
    start = end;
  }
  return form;
}

}  // namespace pavrin_lib::commands
