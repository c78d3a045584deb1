// STRING and COMPOUND_TEXT titles: the escape sequences are split here, each segment converted by ICU.
//
// ICU's own "x11-compound-text" converter cannot be used: it guesses the sets from the bytes instead of
// following the designations, and it garbles the titles xterm writes (JIS X 0208 in GL, UTF-8 segments).
#include "platform/title_encoding.hpp"

#include <cstdint>
#include <optional>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace pavrin_lib::platform {

namespace {

constexpr char kEscape = 0x1B;
constexpr unsigned char kCsi = 0x9B;
constexpr char32_t kReplacement = 0xFFFD;

// What a half (GL 0x21-0x7E or GR 0xA1-0xFE) currently shows.
struct CharacterSet {
  enum class Kind { Ascii, JisRoman, JisKatakana, Latin, DoubleByte, Unknown };
  Kind kind = Kind::Ascii;
  // ICU converter for Latin (an ISO 8859 part, fed the right-half bytes) and DoubleByte (the EUC form of
  // the set, fed both bytes with the high bit set).
  const char* converter = nullptr;
};

// Final bytes of ESC - F: ISO 8859 right halves by their ISO-IR registration.
std::optional<CharacterSet> latin_right_half(char final) {
  const char* name = nullptr;
  switch (final) {
    case 'A': name = "ISO-8859-1"; break;
    case 'B': name = "ISO-8859-2"; break;
    case 'C': name = "ISO-8859-3"; break;
    case 'D': name = "ISO-8859-4"; break;
    case 'F': name = "ISO-8859-7"; break;
    case 'G': name = "ISO-8859-6"; break;
    case 'H': name = "ISO-8859-8"; break;
    case 'L': name = "ISO-8859-5"; break;
    case 'M': name = "ISO-8859-9"; break;
    case 'T': name = "TIS-620"; break;
    case 'V': name = "ISO-8859-10"; break;
    case 'Y': name = "ISO-8859-13"; break;
    case '_': name = "ISO-8859-14"; break;
    case 'b': name = "ISO-8859-15"; break;
    case 'f': name = "ISO-8859-16"; break;
    default: return std::nullopt;
  }
  return CharacterSet{CharacterSet::Kind::Latin, name};
}

// Final bytes of ESC $ ( F and ESC $ ) F: the 94x94 sets, each converted through its EUC form.
std::optional<CharacterSet> double_byte_set(char final) {
  switch (final) {
    case 'A': return CharacterSet{CharacterSet::Kind::DoubleByte, "EUC-CN"};
    case '@':
    case 'B': return CharacterSet{CharacterSet::Kind::DoubleByte, "EUC-JP"};
    case 'C': return CharacterSet{CharacterSet::Kind::DoubleByte, "EUC-KR"};
    default: return std::nullopt;
  }
}

bool known_to_icu(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_close(ucnv_open(name.c_str(), &status));
  return U_SUCCESS(status);
}

class CompoundTextDecoder {
 public:
  explicit CompoundTextDecoder(std::string_view bytes) : in_(bytes) {}

  std::string decode() {
    while (at_ < in_.size()) {
      const auto byte = static_cast<unsigned char>(in_[at_]);
      if (byte == static_cast<unsigned char>(kEscape)) {
        escape();
      } else if (byte == kCsi) {
        skip_direction_control();
      } else if (byte <= 0x20 || byte == 0x7F) {
        // Controls (only tab and newline are meant to occur) and the space stand for themselves.
        direct(byte);
        ++at_;
      } else if (byte < 0x80) {
        graphic(gl_, byte & 0x7F);
      } else if (byte < 0xA0) {
        direct(kReplacement);
        ++at_;
      } else {
        graphic(gr_, byte & 0x7F);
      }
    }
    flush();
    std::string utf8;
    out_.toUTF8String(utf8);
    return utf8;
  }

 private:
  // One character of the set in a half; `low` is the byte without its high bit.
  void graphic(const CharacterSet& set, unsigned char low) {
    const bool in_gr = static_cast<unsigned char>(in_[at_]) >= 0x80;
    switch (set.kind) {
      case CharacterSet::Kind::Ascii:
        direct(in_gr ? static_cast<char32_t>(0x80 | low) : low);
        break;
      case CharacterSet::Kind::JisRoman:
        direct(low == 0x5C ? U'\u00A5' : low == 0x7E ? U'\u203E' : static_cast<char32_t>(low));
        break;
      case CharacterSet::Kind::JisKatakana:
        direct(low >= 0x21 && low <= 0x5F ? static_cast<char32_t>(0xFF61 + (low - 0x21)) : kReplacement);
        break;
      case CharacterSet::Kind::Latin:
        // A 96-set shows in GR only; in GL its place is taken by ASCII.
        if (in_gr) converted(set.converter, static_cast<char>(0x80 | low));
        else direct(low);
        break;
      case CharacterSet::Kind::DoubleByte: {
        const bool pair = at_ + 1 < in_.size() && ((static_cast<unsigned char>(in_[at_ + 1]) >= 0x80) == in_gr) &&
                          (static_cast<unsigned char>(in_[at_ + 1]) & 0x7F) >= 0x21 &&
                          (static_cast<unsigned char>(in_[at_ + 1]) & 0x7F) <= 0x7E;
        if (low == 0x7F || low == 0x20 || !pair) {
          direct(kReplacement);
          break;
        }
        converted(set.converter, static_cast<char>(0x80 | low));
        converted(set.converter, static_cast<char>(0x80 | in_[++at_]));
        break;
      }
      case CharacterSet::Kind::Unknown:
        direct(kReplacement);
        break;
    }
    ++at_;
  }

  // ESC, intermediates 0x20-0x2F, one final 0x30-0x7E.
  void escape() {
    std::size_t end = at_ + 1;
    while (end < in_.size() && in_[end] >= 0x20 && in_[end] <= 0x2F) ++end;
    if (end >= in_.size() || in_[end] < 0x30 || in_[end] > 0x7E) {
      // A broken sequence: the ESC alone is dropped, what follows is read as text.
      direct(kReplacement);
      ++at_;
      return;
    }
    const std::string_view intermediates = in_.substr(at_ + 1, end - at_ - 1);
    const char final = in_[end];
    at_ = end + 1;

    if (intermediates == "(") {
      gl_ = final == 'B' ? CharacterSet{} : final == 'J' ? CharacterSet{CharacterSet::Kind::JisRoman}
                                                         : CharacterSet{CharacterSet::Kind::Unknown};
    } else if (intermediates == ")") {
      gr_ = final == 'I' ? CharacterSet{CharacterSet::Kind::JisKatakana} : CharacterSet{CharacterSet::Kind::Unknown};
    } else if (intermediates == "-") {
      gr_ = latin_right_half(final).value_or(CharacterSet{CharacterSet::Kind::Unknown});
    } else if (intermediates == "$(" || intermediates == "$") {
      gl_ = double_byte_set(final).value_or(CharacterSet{CharacterSet::Kind::Unknown});
    } else if (intermediates == "$)") {
      gr_ = double_byte_set(final).value_or(CharacterSet{CharacterSet::Kind::Unknown});
    } else if (intermediates == "%" && final == 'G') {
      utf8_segment();
    } else if (intermediates == "%/") {
      extended_segment();
    }
    // Any other sequence (ESC % @ outside a segment included) changes nothing that text depends on.
  }

  // Up to ESC % @ or the end of the text.
  void utf8_segment() {
    const std::size_t end = in_.find("\x1b%@", at_);
    const std::string_view segment = in_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
    flush();
    out_.append(icu::UnicodeString::fromUTF8(icu::StringPiece(segment.data(), static_cast<std::int32_t>(segment.size()))));
    at_ = end == std::string_view::npos ? in_.size() : end + 3;
  }

  // ESC % / F M L name STX text: M and L give the length of name, STX and text in base 128.
  void extended_segment() {
    if (at_ + 2 > in_.size()) {
      at_ = in_.size();
      direct(kReplacement);
      return;
    }
    const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(in_[at_]) & 0x7F) << 7) |
                               (static_cast<unsigned char>(in_[at_ + 1]) & 0x7F);
    const std::string_view body = in_.substr(at_ + 2, length);
    at_ = std::min(in_.size(), at_ + 2 + length);
    const std::size_t stx = body.find('\x02');
    flush();
    if (stx == std::string_view::npos) {
      out_.append(static_cast<UChar32>(kReplacement));
      return;
    }
    // X names encodings REGISTRY-ENCODING ("big5-0"); ICU knows many of them by the registry alone.
    std::string name(body.substr(0, stx));
    const std::string_view text = body.substr(stx + 1);
    if (!known_to_icu(name)) name = name.substr(0, name.rfind('-'));
    append_icu(name.c_str(), text);
  }

  void skip_direction_control() {
    ++at_;
    while (at_ < in_.size() && static_cast<unsigned char>(in_[at_]) >= 0x20 &&
           static_cast<unsigned char>(in_[at_]) <= 0x3F) {
      ++at_;
    }
    if (at_ < in_.size()) ++at_;
  }

  void direct(char32_t c) {
    flush();
    out_.append(static_cast<UChar32>(c));
  }

  // Bytes of one converter are gathered so that multi-byte characters reach ICU whole.
  void converted(const char* converter, char byte) {
    if (run_converter_ != converter) flush();
    run_converter_ = converter;
    run_.push_back(byte);
  }

  void flush() {
    if (run_converter_ != nullptr && !run_.empty()) append_icu(run_converter_, run_);
    run_.clear();
    run_converter_ = nullptr;
  }

  void append_icu(const char* converter, std::string_view bytes) {
    if (bytes.empty()) return;
    icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), converter);
    if (text.isBogus()) {
      out_.append(static_cast<UChar32>(kReplacement));
      return;
    }
    // Single-byte converters substitute U+001A for a byte they cannot map; these runs never hold 0x1A.
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x1A)), icu::UnicodeString(static_cast<UChar>(kReplacement)));
    out_.append(text);
  }

  std::string_view in_;
  std::size_t at_ = 0;
  // The initial state of Compound Text: ASCII in GL, the right half of ISO 8859-1 in GR.
  CharacterSet gl_{};
  CharacterSet gr_{CharacterSet::Kind::Latin, "ISO-8859-1"};
  const char* run_converter_ = nullptr;
  std::string run_;
  icu::UnicodeString out_;
};

}  // namespace

std::string decode_latin1(std::string_view bytes) {
  icu::UnicodeString text;
  for (char byte : bytes) text.append(static_cast<UChar>(static_cast<unsigned char>(byte)));
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

std::string decode_compound_text(std::string_view bytes) { return CompoundTextDecoder(bytes).decode(); }

}  // namespace pavrin_lib::platform
