// Title and path text: lossy UTF-8 by maximal subparts, NUL trimming, blank titles, sort order.
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pavrin_lib::platform {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Utf8Lossy, MaximalSubpartsBecomeOneReplacementEach) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\x41", kReplacement + "A"},              // truncated three-byte sequence
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                  // the euro sign itself
      {"\x80", kReplacement},                            // lone continuation byte
      {"\x80\x80", repeat(kReplacement, 2)},             // each stray continuation counts alone
      {"\xC0\xAF", repeat(kReplacement, 2)},             // overlong: C0 never starts a sequence
      {"\xED\xA0\x80", repeat(kReplacement, 3)},         // surrogate: ED may not be followed by A0
      {"\xF4\x90\x80\x80", repeat(kReplacement, 4)},     // beyond U+10FFFF
      {"\xF0\x9F\x98", kReplacement},                    // truncated four-byte sequence is one subpart
      {"\xF0\x9F\x98" "A", kReplacement + "A"},
      {"a\xFF" "b", "a" + kReplacement + "b"},
      {"\xE4\xB8\xAD\xE6\x96", "\xE4\xB8\xAD" + kReplacement},
      {std::string("x\0y", 3), std::string("x\0y", 3)},  // U+0000 inside is kept
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(decode_utf8_lossy(input), expected) << testing::PrintToString(input);
  }
}

TEST(TitleBytes, TrailingNulsAreRemovedOthersKept) {
  EXPECT_EQ(decode_title_bytes(std::string("Editor\0\0\0", 9)), "Editor");
  EXPECT_EQ(decode_title_bytes(std::string("a\0b\0", 4)), std::string("a\0b", 3));
  EXPECT_EQ(decode_title_bytes(std::string("\0\0", 2)), "");
  EXPECT_EQ(decode_title_bytes(std::string("\xE2\x82\0", 3)), kReplacement);
}

TEST(Title, BlankTitlesShowThePlaceholderOthersStayUntouched) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "（无标题窗口）"},
      {"   ", "（无标题窗口）"},
      {"\t\n\r\v\f", "（无标题窗口）"},
      {"\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", "（无标题窗口）"},  // NBSP, ideographic space, line separator
      {" Terminal", " Terminal"},
      {"Terminal  ", "Terminal  "},
      {"\xE2\x80\x8B", "\xE2\x80\x8B"},  // zero-width space is not White_Space
      {kReplacement, kReplacement},
  };
  for (const auto& [decoded, shown] : cases) EXPECT_EQ(displayed_title(decoded), shown) << decoded;
}

TEST(SortKey, FullLowerCaseMapping) {
  EXPECT_EQ(title_sort_key("Alpha"), "alpha");
  EXPECT_EQ(title_sort_key("ÄÖÜ"), "äöü");
  // Full (not simple) mapping: U+0130 becomes i followed by U+0307.
  EXPECT_EQ(title_sort_key("\xC4\xB0"), "i\xCC\x87");
  EXPECT_EQ(title_sort_key("ΣΑΣ"), "σας");
}

std::vector<std::string> titles_after_sort(const std::vector<std::string>& titles) {
  std::vector<WindowInfo> windows;
  for (std::size_t i = 0; i < titles.size(); ++i) windows.push_back({std::to_string(i), titles[i], 0, "", false});
  sort_by_title(windows);
  std::vector<std::string> out;
  for (const auto& w : windows) out.push_back(w.title + "#" + w.id);
  return out;
}

TEST(SortByTitle, StableOnLowerCasedKeysComparedAsBytes) {
  EXPECT_EQ(titles_after_sort({"beta", "Alpha", "alpha"}),
            (std::vector<std::string>{"Alpha#1", "alpha#2", "beta#0"}));
  EXPECT_EQ(titles_after_sort({"alpha", "Alpha"}), (std::vector<std::string>{"alpha#0", "Alpha#1"}));
  // A proper prefix sorts first; bytes above 0x7F sort after ASCII (unsigned comparison).
  EXPECT_EQ(titles_after_sort({"\xC3\xA9t\xC3\xA9", "abc", "ab", "Zed"}),
            (std::vector<std::string>{"ab#2", "abc#1", "Zed#3", "\xC3\xA9t\xC3\xA9#0"}));
}

}  // namespace
}  // namespace pavrin_lib::platform
