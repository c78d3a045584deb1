// Legacy WM_NAME encodings: ISO 8859-1 STRING and every kind of COMPOUND_TEXT segment.
#include "platform/title_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pavrin_lib::platform {
namespace {

// Checks the two decoders for legacy window titles, both of which return UTF-8. decode_latin1 maps
// each byte to the code point of the same number, while decode_compound_text follows escape
// sequences that switch character sets in the middle of a string. Bytes it cannot interpret become
// this replacement character, and decoding goes on after them.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Latin1Title, EveryByteIsOneCharacter) {
  EXPECT_EQ(decode_latin1("Caf\xE9 r\xE9sum\xE9"), "Café résumé");
  // 0x80 stays U+0080 here, whereas a C1 control such as 0x85 in compound text becomes a
  // replacement.
  EXPECT_EQ(decode_latin1("\xA0\xFF\x80"), "\u00A0\u00FF\u0080");
  EXPECT_EQ(decode_latin1(""), "");
}

TEST(CompoundTextTitle, SegmentsFollowTheirDesignations) {
  // A double-byte character is the same pair in either half, apart from the high bit: 0x48 0x55 in
  // GL and 0xC8 0xD5 in GR are both 日 in GB 2312.
  const struct {
    const char* what;
    // An extended segment gives its length in two bytes, each with the high bit set: 0x80 0x89 is
    // 0 * 128 + 9, covering the six letters of big5-0, the 0x02 and two text bytes. With 0x80 0x88
    // the length is 8, so nope!, 0x02 and xy are consumed as one replacement and z is plain text
    // again.
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain ASCII", "viewer", "viewer"},
      {"ISO 8859-1 right half is the initial GR", "Caf\xE9", "Café"},
      // The bytes xterm writes for these titles in a UTF-8 locale.
      {"JIS X 0208 in GL, then ASCII again", "\x1b$(BF|;V\x1b(B viewer", "日志 viewer"},
      {"UTF-8 segment", "Logs \x1b%G\xE2\x80\x94\x1b%@ tail", "Logs — tail"},
      {"all three mixed", "\x1b$(BF|;V\x1b(B viewer \x1b%G\xE2\x80\x94\x1b%@ x Caf\xE9", "日志 viewer — x Café"},
      {"GB 2312 in GL", "\x1b$(AHUV>\x1b(B", "日志"},
      {"GB 2312 in GR", "\x1b$)A\xC8\xD5\xD6\xBE", "日志"},
      {"JIS X 0208 in GR", "\x1b$)B\xC6\xFC\xCB\xDC", "日本"},
      {"KS C 5601 in GL", "\x1b$(CGQ19", "한국"},
      {"KS C 5601 in GR", "\x1b$)C\xC7\xD1\xB1\xB9", "한국"},
      {"short form ESC $ B", "\x1b$BF|K\\\x1b(B!", "日本!"},
      {"ISO 8859-2 right half", "\x1b-B\xB1\xE6", "ąć"},
      {"ISO 8859-5 right half", "\x1b-L\xB0\xB1", "АБ"},
      {"ISO 8859-7 right half", "\x1b-F\xE1\xE2", "αβ"},
      {"ISO 8859-15 right half", "\x1b-b\xA4", "€"},
      {"GL stays ASCII under a 96-set", "\x1b-Lab", "ab"},
      {"JIS X 0201 katakana", "\x1b)I\xB1\xB2", "ｱｲ"},
      {"JIS X 0201 roman", "\x1b(J\\~\x1b(B\\", "¥‾\\"},
      {"direction controls are dropped", "a\x9B" "1]b\x9B]c", "abc"},
      {"tab and newline stay", "a\tb\nc", "a\tb\nc"},
      {"unterminated UTF-8 segment runs to the end", "x\x1b%G\xE6\x97\xA5", "x日"},
      {"invalid UTF-8 inside a segment", "\x1b%G\xFF\x1b%@z", kReplacement + "z"},
      {"extended segment in a named encoding", std::string("\x1b%/1\x80\x89" "big5-0\x02\xA4\xA4"), "中"},
      {"extended segment in an unknown encoding", std::string("\x1b%/1\x80\x88nope!\x02xyz"),
       kReplacement + "z"},
      {"a lone double-byte half", "\x1b$)A\xC8", kReplacement},
      {"C1 controls are not text", "a\x85" "b", "a" + kReplacement + "b"},
      {"unknown designation", "\x1b-~\xE0", kReplacement},
      {"truncated escape", "a\x1b", "a" + kReplacement},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_compound_text(c.bytes), c.text) << c.what;
  }
}

}  // namespace
}  // namespace pavrin_lib::platform
