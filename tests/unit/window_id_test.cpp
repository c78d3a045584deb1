// Window id text: what parse accepts and refuses, and that format and parse are inverse.
#include "platform/window_id.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace pavrin_lib::platform {
namespace {

// Checks that window ids are read from hexadecimal text and written back in one canonical form.
// Parsing is the more lenient side: it takes either letter case, leading zeros and one plus sign,
// while formatting gives upper case without padding. The round trip therefore starts from numbers,
// because different texts can mean the same id.
struct ParseCase {
  std::string text;
  std::optional<WindowId> expected;  // none: must fail
};

TEST(WindowId, ParseTable) {
  // The limit is on the value, not on the number of digits: a long run of zeros before FFFFFFFF is
  // fine, but 100000000 is 2^32 and fails. Spaces, a 0x prefix and an embedded NUL are refused
  // too.
  const ParseCase cases[] = {
      {"A1B2", 0xA1B2},       {"a1b2", 0xA1B2},     {"+1F", 0x1F},          {"0000000001", 1},
      {"FFFFFFFF", 0xFFFFFFFF}, {"ffffffff", 0xFFFFFFFF}, {"0", 0},         {"00000000000000000000FFFFFFFF", 0xFFFFFFFF},
      {"100000000", std::nullopt}, {"FFFFFFFF0", std::nullopt}, {"0x1F", std::nullopt}, {"-1", std::nullopt},
      {"+", std::nullopt},    {"-", std::nullopt},  {" 1F", std::nullopt},  {"1F ", std::nullopt},
      {"", std::nullopt},     {"++1", std::nullopt}, {"+-1", std::nullopt}, {"1G", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    const auto parsed = parse_window_id(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      EXPECT_EQ(*parsed, *c.expected);
    } else {
      ASSERT_FALSE(parsed.has_value()) << *parsed;
      EXPECT_EQ(parsed.error(), "窗口标识无效，请刷新窗口列表。");
    }
  }
}

TEST(WindowId, FormatIsUpperCaseWithoutPrefixOrLeadingZeros) {
  // Zero keeps its single digit although leading zeros are dropped.
  EXPECT_EQ(format_window_id(0), "0");
  EXPECT_EQ(format_window_id(0xA1B2), "A1B2");
  EXPECT_EQ(format_window_id(0x00400001), "400001");
  EXPECT_EQ(format_window_id(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(format_window_id(0x0ABCDEF0), "ABCDEF0");
}

TEST(WindowId, RoundTripOverSampledValues) {
  // The fixed seed gives the same samples on every run.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::uint32_t> any;
  auto check = [](WindowId id) {
    const auto parsed = parse_window_id(format_window_id(id));
    ASSERT_TRUE(parsed.has_value()) << id;
    EXPECT_EQ(*parsed, id);
  };
  // Covers each power of two and the value just below it, where the number of digits changes:
  // shift 4 checks 10 and F.
  for (std::uint32_t shift = 0; shift < 32; ++shift) {
    check(std::uint32_t{1} << shift);
    check((std::uint32_t{1} << shift) - 1);
  }
  // The loop ends with 0x80000000 and 0x7FFFFFFF, so the largest id is checked separately.
  check(0xFFFFFFFF);
  for (int i = 0; i < 100000; ++i) check(any(random));
}

}  // namespace
}  // namespace pavrin_lib::platform
