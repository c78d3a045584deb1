// Shortcut texts: accepted spellings, canonical text, numbers and rejected texts.
#include "shell/shortcut_text/syntax.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pavrin_lib::shell {
namespace {

// Drives parse_shortcut with texts it must take and texts it must refuse. An accepted text gives a
// shortcut with a canonical text and a 64-bit number, and that text is parsed again to show that
// it leads back to the same shortcut. A refused text gives an error whose full wording is
// compared, so a reworded message has to be changed here too. The last test sets the numbers of
// different shortcuts against each other.
struct Accepted {
  std::string input;
  std::string text;
  std::uint64_t id;
};

// Modifiers are counted in units of 2^32, above the key's own number: shift 1, control 2, alt 4,
// super 8. "ctrl+shift+KeyK" is therefore (2 + 1) * kMod + 0x6b, and all four together make 15.
constexpr std::uint64_t kMod = std::uint64_t{1} << 32;

TEST(GlobalShortcutSyntax, AcceptedTextsGiveCanonicalTextAndNumber) {
  // Typed order and case do not matter: the text lists shift, control, alt, super in that order
  // and a lone letter or digit gets its full key name, so "ctrl+A" becomes "control+KeyA".
  const Accepted cases[] = {
      {"ctrl+shift+KeyK", "shift+control+KeyK", 3 * kMod + 0x6b},
      {"Shift+Control+KeyK", "shift+control+KeyK", 3 * kMod + 0x6b},
      {"CONTROL+shift+keyk", "shift+control+KeyK", 3 * kMod + 0x6b},
      {"super+alt+control+shift+F12", "shift+control+alt+super+F12", 15 * kMod + 0xffc9},
      {"alt+F4", "alt+F4", 4 * kMod + 0xffc1},
      {"Super+Space", "super+Space", 8 * kMod + 0x20},
      {"a", "KeyA", 0x61},
      {"ctrl+A", "control+KeyA", 2 * kMod + 0x61},
      {"alt+7", "alt+Digit7", 4 * kMod + 0x37},
      {"Digit0", "Digit0", 0x30},
      {"F24", "F24", 0xffd5},
      {"Escape", "Escape", 0xff1b},
      {"shift+ArrowLeft", "shift+ArrowLeft", kMod + 0xff51},
      {"PageDown", "PageDown", 0xff56},
      {"control+alt+Delete", "control+alt+Delete", 6 * kMod + 0xffff},
      {"ctrl+BracketLeft", "control+BracketLeft", 2 * kMod + 0x5b},
      {"Backquote", "Backquote", 0x60},
      {"alt+Numpad5", "alt+Numpad5", 4 * kMod + 0xffb5},
      {"NumpadEnter", "NumpadEnter", 0xff8d},
      {"MediaPlayPause", "MediaPlayPause", 0x1008ff14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto parsed = parse_shortcut(c.input);
    // ASSERT rather than EXPECT, because the lines below dereference the result; a failure here
    // ends the test and leaves the later rows unrun.
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->text(), c.text);
    EXPECT_EQ(parsed->id(), c.id);
    // The canonical text reads back as the same shortcut.
    auto again = parse_shortcut(parsed->text());
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, *parsed);
    EXPECT_EQ(again->id(), parsed->id());
  }
}

TEST(GlobalShortcutSyntax, RejectedTextsNameTheProblem) {
  // The message quotes the whole text and then the part at fault, both as typed. Spaces are not
  // trimmed, so "ctrl + KeyA" fails on the part "ctrl " with its space.
  const std::pair<std::string, std::string> cases[] = {
      {"", "快捷键“”无效：两个“+”号之间是空的。"},
      {"ctrl+KeyQQ", "快捷键“ctrl+KeyQQ”无效：没有名为“KeyQQ”的键。"},
      {"ctrl+", "快捷键“ctrl+”无效：两个“+”号之间是空的。"},
      {"ctrl++KeyA", "快捷键“ctrl++KeyA”无效：两个“+”号之间是空的。"},
      {"ctrl+shift", "快捷键“ctrl+shift”无效：修饰键之后缺少按键。"},
      {"KeyA+ctrl", "快捷键“KeyA+ctrl”无效：键“KeyA”之后不能再有内容。"},
      {"KeyA+KeyB", "快捷键“KeyA+KeyB”无效：键“KeyA”之后不能再有内容。"},
      {"ctrl + KeyA", "快捷键“ctrl + KeyA”无效：没有名为“ctrl ”的键。"},
      {"meta+KeyA", "快捷键“meta+KeyA”无效：没有名为“meta”的键。"},
      {"F25", "快捷键“F25”无效：没有名为“F25”的键。"},
      {"ä", "快捷键“ä”无效：没有名为“ä”的键。"},
      {"!", "快捷键“!”无效：没有名为“!”的键。"},
      // A modifier named twice, in any spelling, is a slip rather than a combination.
      {"ctrl+ctrl+KeyZ", "快捷键“ctrl+ctrl+KeyZ”无效：修饰键“ctrl”重复出现。"},
      {"Shift+alt+SHIFT+KeyZ", "快捷键“Shift+alt+SHIFT+KeyZ”无效：修饰键“SHIFT”重复出现。"},
      {"control+Ctrl+KeyZ", "快捷键“control+Ctrl+KeyZ”无效：修饰键“Ctrl”重复出现。"},
      // What is repeated of the text is cut short and its control characters shown.
      {std::string(100, 'x'), "快捷键“" + std::string(64, 'x') + "…”无效：没有名为“" + std::string(64, 'x') + "…”的键。"},
      {"ctrl+\n", "快捷键“ctrl+\\n”无效：没有名为“\\n”的键。"},
  };
  for (const auto& [input, message] : cases) {
    SCOPED_TRACE(input);
    auto parsed = parse_shortcut(input);
    ASSERT_FALSE(parsed.has_value()) << parsed->text();
    EXPECT_EQ(parsed.error(), message);
  }
}

TEST(GlobalShortcutSyntax, DifferentShortcutsHaveDifferentNumbers) {
  const char* texts[] = {"KeyK", "shift+KeyK", "ctrl+KeyK", "alt+KeyK", "super+KeyK", "ctrl+shift+KeyK",
                         "KeyL", "Numpad1", "Digit1", "F1", "ctrl+F1"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      // The std::string makes this compare characters; two bare pointers would be compared by
      // address.
      if (std::string(a) == b) continue;
      // The results are read without a check, so the list may hold accepted texts only.
      EXPECT_NE(parse_shortcut(a)->id(), parse_shortcut(b)->id()) << a << " vs " << b;
    }
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
