// Reading call arguments: JSON type checks, integer ranges, callbacks, and the error texts' keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {
namespace {

// Feeds small JSON literals through Args and checks that a fitting value comes back as a value
// while a missing, null, mistyped or out-of-range one fails. For u32, string and callback the
// error text is checked too, since it must quote the key at fault. The helper builds an Args with
// neither a sink nor callback ids, so the callback test constructs its own with both.
Args args(const char* json) { return Args(Json::parse(json)); }

TEST(ShellArgs, U32AcceptsOnlyJsonIntegersInItsRange) {
  struct Case {
    const char* json;
    std::optional<std::uint32_t> value;
  };
  // 4294967295 is the largest 32-bit value; 4294967296 must fail and not wrap to 0. 50.0 is
  // refused although it is whole, because JSON parsing makes it a floating-point number.
  const std::vector<Case> cases = {
      {R"({"v": 0})", 0u},          {R"({"v": 50})", 50u},        {R"({"v": 4294967295})", 4294967295u},
      {R"({"v": 50.5})", {}},       {R"({"v": 50.0})", {}},       {R"({"v": -1})", {}},
      {R"({"v": 4294967296})", {}}, {R"({"v": "50"})", {}},       {R"({"v": true})", {}},
      {R"({"v": null})", {}},       {R"({})", {}},
  };
  for (const Case& c : cases) {
    auto got = args(c.json).u32("v");
    if (c.value) {
      // The streamed message is evaluated only when the assertion fails, so error() is read only
      // when there is no value.
      ASSERT_TRUE(got.has_value()) << c.json << ": " << got.error();
      EXPECT_EQ(*got, *c.value) << c.json;
    } else {
      ASSERT_FALSE(got.has_value()) << c.json;
      EXPECT_NE(got.error().find("“v”"), std::string::npos) << got.error();
    }
  }
}

TEST(ShellArgs, I64KeepsItsRange) {
  EXPECT_EQ(*args(R"({"v": -9223372036854775808})").i64("v"), INT64_MIN);
  // One above INT64_MAX: it must be refused, not wrapped round to INT64_MIN.
  EXPECT_FALSE(args(R"({"v": 9223372036854775808})").i64("v"));
}

TEST(ShellArgs, BooleanIsOnlyTrueOrFalse) {
  EXPECT_EQ(*args(R"({"b": true})").boolean("b"), true);
  EXPECT_EQ(*args(R"({"b": false})").boolean("b"), false);
  for (const char* json : {R"({"b": 1})", R"({"b": "true"})", R"({"b": null})", R"({})"}) {
    EXPECT_FALSE(args(json).boolean("b")) << json;
  }
}

TEST(ShellArgs, MissingAndMistypedKeysAreNamedInTheText) {
  auto missing = args(R"({})").string("programPath");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "缺少必需的参数“programPath”。");
  auto mistyped = args(R"({"programPath": 3})").string("programPath");
  ASSERT_FALSE(mistyped);
  EXPECT_EQ(mistyped.error(), "参数“programPath”应为字符串，实际是整数。");
}

TEST(ShellArgs, StringsWantAnArrayOfStringsOnly) {
  EXPECT_EQ(*args(R"({"s": ["a", "b"]})").strings("s"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*args(R"({"s": []})").strings("s"), std::vector<std::string>{});
  // One wrong element fails the whole array; it is not skipped or turned into text.
  EXPECT_FALSE(args(R"({"s": ["a", 1]})").strings("s"));
  EXPECT_FALSE(args(R"({"s": "a"})").strings("s"));
}

TEST(ShellArgs, HasIgnoresNullAndNullArgumentsAreAnEmptyObject) {
  // Presence does not depend on truth: 0 counts as given, null does not.
  EXPECT_TRUE(args(R"({"k": 0})").has("k"));
  EXPECT_FALSE(args(R"({"k": null})").has("k"));
  EXPECT_FALSE(Args(Json(nullptr)).has("k"));
  EXPECT_TRUE(Args(Json(nullptr)).raw().is_object());
}

TEST(ShellArgs, CallbacksReachTheSinkWithTheirIdAndPayload) {
  std::vector<std::pair<std::uint64_t, Json>> calls;
  // The sink holds a reference to calls, so calls has to outlive every callback made from it.
  auto sink = std::make_shared<const Callback::Sink>(
      [&calls](std::uint64_t id, const Json& payload) { calls.emplace_back(id, payload); });
  // The last argument lists the ids this call may use; the cases below vary the id against it.
  Args with_sink(Json::parse(R"({"handler": {"__pavrin_callback": 7}, "other": {"x": 1}})"), sink, {7});
  auto callback = with_sink.callback("handler");
  ASSERT_TRUE(callback);
  callback->call(Json{{"state", "Pressed"}});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 7u);
  EXPECT_EQ(calls[0].second, (Json{{"state", "Pressed"}}));
  // An ordinary object without the marker key is not a function.
  EXPECT_FALSE(with_sink.callback("other"));
  // Ids are unsigned, so -1 must be refused and not converted to a huge id.
  EXPECT_FALSE(Args(Json::parse(R"({"handler": {"__pavrin_callback": -1}})"), sink, {7}).callback("handler"));
  // An id the page did not make for a function of this call names nothing.
  auto forged = Args(Json::parse(R"({"handler": {"__pavrin_callback": 8}})"), sink, {7}).callback("handler");
  ASSERT_FALSE(forged);
  EXPECT_EQ(forged.error(), "参数“handler”应为函数，实际是对象。");
  // Without a page to call back, a callback argument cannot be honoured.
  EXPECT_FALSE(args(R"({"handler": {"__pavrin_callback": 7}})").callback("handler"));
}

}  // namespace
}  // namespace pavrin_lib::shell
