// The page channel's reader against random and hostile messages: it answers every one, with a call or a
// sentence, and the next well-formed call still gets through. PAVRIN_FUZZ_SECONDS sets how long the
// random part runs (3 s by default, so `make test` stays quick; longer runs on demand).
#include "shell/bridge/call_message.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "shell/core/shown_input.hpp"
#include "support/hostile_inputs.hpp"

namespace pavrin_lib::shell {
namespace {

// Sends parse_call_message fixed hostile shapes, shapes just inside its bounds and random text,
// and checks both the verdict and that the reader still works afterwards. Small builders put the
// messages together, use() exercises a call that was accepted, and expect_answered() joins the two
// checks for the fixed and the random messages alike. The argument readers and shown_input get
// tests of their own, because their text ends up in the answers. The token is also spelled out
// inside good_call(), random_message() and several cases, so all of them have to change together.
constexpr std::string_view kToken = "0123456789abcdef";

std::string good_call() { return R"({"token":"0123456789abcdef","name":"list_windows","args":{}})"; }

std::string call_with_args(std::string_view args, std::string_view token = kToken) {
  return std::string(R"({"token":")") + std::string(token) + R"(","name":"hide_window","args":)" + std::string(args) +
         "}";
}

// Wraps a 0 in the given number of levels: nested(3, "[", "]") is [[[0]]]. An empty close leaves
// every level open.
std::string nested(std::size_t depth, std::string_view open, std::string_view close) {
  std::string text;
  text.reserve(depth * (open.size() + close.size()) + 1);
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += "0";
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Repeats a whole piece, which std::string's fill constructor cannot do for a character of several
// bytes: 70 times "标" is 210 bytes but 70 characters.
std::string times(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Uses everything the shell does with a call: typed reads, a copy, writing it out, destroying it.
void use(const CallMessage& call) {
  // Each reader is called on each key, whatever type its value has, and the results are dropped: a
  // mismatch may be an error but must not throw or crash.
  Args args(call.args);
  for (const auto& [key, value] : args.raw().items()) {
    (void)args.string(key);
    (void)args.u32(key);
    (void)args.strings(key);
    (void)args.callback(key);
    (void)value.dump();
  }
  Json copy = call.args;
  (void)copy.dump();
}

// Every answer is a usable call or a sentence, and the channel still reads the next good call.
void expect_answered(const std::string& message) {
  auto call = parse_call_message(message, kToken);
  if (call) use(*call);
  else EXPECT_EQ(pavrin_test::answer_problem(call.error()), "") << call.error();
  // Parsing a good call after each message shows that the one before left nothing behind that
  // spoils the next.
  auto next = parse_call_message(good_call(), kToken);
  ASSERT_TRUE(next.has_value()) << next.error();
  EXPECT_EQ(next->name, "list_windows");
}

TEST(CallMessage, HostileShapesGetTheirOwnSentence) {
  // Each shape expects one exact sentence, which also fixes which check wins. Unclosed nesting
  // must be called too deep, not malformed, so depth is judged before the syntax is complete; a
  // reader that recursed through a million levels could run out of stack. The call object is
  // itself a level, so kMaxCallMessageDepth arrays as args come to one more than the bound. In the
  // long-name case the name is cut before its trailing escape is reached, so the answer shows only
  // k's and the ellipsis.
  const struct {
    const char* what;
    std::string message;
    std::string error;
  } cases[] = {
      {"1,000,000 nested arrays", call_with_args(nested(1'000'000, "[", "]")), std::string(kCallTooDeepText)},
      {"1,000,000 nested objects", call_with_args(nested(1'000'000, R"({"a":)", "}")), std::string(kCallTooDeepText)},
      {"deep nesting without a closing bracket", nested(1'000'000, "[", ""), std::string(kCallTooDeepText)},
      {"one level past the bound", call_with_args(nested(kMaxCallMessageDepth, "[", "]")), std::string(kCallTooDeepText)},
      {"a string past the size bound", call_with_args("\"" + std::string(kMaxCallMessageBytes, 'x') + "\""),
       std::string(kCallTooLargeText)},
      {"invalid JSON", "{\"token\":", std::string(kMalformedCallText)},
      {"not an object", "[1,2]", std::string(kMalformedCallText)},
      {"empty", "", std::string(kMalformedCallText)},
      {"wrong token", call_with_args("{}", "fedcba9876543210"), std::string(kForeignSenderText)},
      {"token of another type", R"({"token":1,"name":"x","args":{}})", std::string(kForeignSenderText)},
      {"no token", R"({"name":"x","args":{}})", std::string(kForeignSenderText)},
      {"name not a string", R"({"token":"0123456789abcdef","name":[],"args":{}})", std::string(kMalformedCallText)},
      {"args an array", call_with_args("[]"), std::string(kMalformedCallText)},
      {"args missing", R"({"token":"0123456789abcdef","name":"x"})", std::string(kMalformedCallText)},
      {"callbacks not a list of ids", R"({"token":"0123456789abcdef","name":"x","callbacks":[-1],"args":{}})",
       std::string(kMalformedCallText)},
      // A value the JSON reader cannot take names the argument it is in and what is wrong with it.
      {"a lone surrogate", call_with_args(R"({"id":"1F","label":"ab\ud800"})"),
       "参数“label”的值无法读取：字符串里有不成对的 UTF-16 代理项。"},
      {"a number past a double", call_with_args(R"({"opacity":1e400})"), "参数“opacity”的值无法读取：数超出了可以表示的范围。"},
      {"deep inside an argument", call_with_args(R"({"items":[{"text":"\udc00"}]})"),
       "参数“items”的值无法读取：字符串里有不成对的 UTF-16 代理项。"},
      {"raw control character", call_with_args("{\"id\":\"a\tb\"}"), "参数“id”的值无法读取：字符串里有未转义的控制字符。"},
      {"bytes that are not UTF-8", call_with_args("{\"id\":\"\xff\"}"), "参数“id”的值无法读取：字符串不是有效的 UTF-8。"},
      {"an argument name", call_with_args(R"({"\ud800":1})"), "有一个参数名无法读取：字符串里有不成对的 UTF-16 代理项。"},
      {"a long argument name is cut",
       call_with_args("{\"" + std::string(1u << 20, 'k') + "\\n\":1e400}"),
       "参数“" + std::string(kShownInputCharacters, 'k') + "…”的值无法读取：数超出了可以表示的范围。"},
      {"outside the arguments", R"({"token":"0123456789abcdef","name":"\ud800","args":{}})", std::string(kMalformedCallText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto call = parse_call_message(c.message, kToken);
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), c.error);
    EXPECT_EQ(pavrin_test::answer_problem(call.error()), "");
    expect_answered(c.message);
  }
}

TEST(CallMessage, BoundsLetRealCallsThrough) {
  // These sit just inside what the previous test refuses. The call object and the args object take
  // two levels, so kMaxCallMessageDepth - 2 arrays land exactly on the bound. In the
  // escaped-quotes case the string ends in an escaped backslash followed by the real closing
  // quote; a scan that took that quote as escaped would miss the end of the string. Null args are
  // accepted, although absent args are malformed.
  const struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"nesting at the bound", call_with_args("{\"a\":" + nested(kMaxCallMessageDepth - 2, "[", "]") + "}")},
      {"brackets inside strings do not nest", call_with_args("{\"a\":\"" + std::string(100'000, '[') + "\"}")},
      {"escaped quotes inside strings", call_with_args(R"({"a":"\"[[[[\\"})")},
      {"a large string within the bound", call_with_args("{\"a\":\"" + std::string(4u << 20, 'y') + "\"}")},
      {"a forged callback id", call_with_args(R"({"handler":{"__pavrin_callback":18446744073709551615}})")},
      {"null args", call_with_args("null")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto call = parse_call_message(c.message, kToken);
    ASSERT_TRUE(call.has_value()) << call.error();
    use(*call);
  }
}

// Every argument reader, for every hostile value under any key: what it answers is a short sentence,
// whatever it repeats of the key.
TEST(CallMessage, EveryArgumentAnswerIsAShortSentence) {
  std::vector<std::string> keys = pavrin_test::hostile_texts();
  keys.push_back("k");
  auto sink = std::make_shared<const Callback::Sink>([](std::uint64_t, const Json&) {});
  // Problems are gathered and compared once at the end, so one run shows them all. Keys and
  // answers can be huge, hence the cuts to 80 and 200 bytes.
  std::vector<std::string> problems;
  auto check = [&](const std::string& where, const std::string& answer) {
    if (auto problem = pavrin_test::answer_problem(answer); !problem.empty()) {
      problems.push_back(where.substr(0, 80) + ": " + problem + ": " + answer.substr(0, 200));
    }
  };
  for (const auto& key : keys) {
    for (const auto& input : pavrin_test::hostile_inputs()) {
      const Args args(Json{{key, input.value}}, sink, {7});
      const Args none(Json::object());
      const std::string where = std::string(input.what) + " under a key of " + std::to_string(key.size()) + " bytes";
      // The second Args is empty, so each reader also answers for a key that is absent, not just
      // for one with a hostile value.
      for (const Args* reading : {&args, &none}) {
        if (auto v = reading->string(key); !v) check(where, v.error());
        if (auto v = reading->boolean(key); !v) check(where, v.error());
        if (auto v = reading->u32(key); !v) check(where, v.error());
        if (auto v = reading->i64(key); !v) check(where, v.error());
        if (auto v = reading->number(key); !v) check(where, v.error());
        if (auto v = reading->strings(key); !v) check(where, v.error());
        if (auto v = reading->callback(key); !v) check(where, v.error());
      }
    }
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(ShownInput, CutsAndEscapesWhatAnAnswerRepeats) {
  const struct {
    const char* what;
    std::string input;
    std::string shown;
  } cases[] = {
      {"plain", "main", "main"},
      {"64 characters stay whole", std::string(64, 'a'), std::string(64, 'a')},
      {"a 1 MiB text", std::string(1u << 20, 'a'), std::string(64, 'a') + "…"},
      {"characters, not bytes", times("标", 70), times("标", 64) + "…"},
      {"control characters", std::string("a\0b\n\t\r\x1b\x7f", 8), "a\\u0000b\\n\\t\\r\\u001B\\u007F"},
      {"a C1 control", "x\xc2\x85y", "x\\u0085y"},
      {"bytes that are not UTF-8", "\xff\xc3(\xed\xa0\x80", "\\xFF\\xC3(\\xED\\xA0\\x80"},
      {"escapes count as one character each", std::string(100, '\n'), times("\\n", 64) + "…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_input(c.input), c.shown);
  }
}

// Random JSON-ish text: fragments of real calls, brackets, strings, numbers and raw bytes.
std::string random_message(std::mt19937_64& random) {
  // Besides plain syntax, the pieces hold values at the edge of what can be read: a number past a
  // double, 2^64 (one more than 64 unsigned bits hold), a lone surrogate and stray bytes.
  static const std::vector<std::string> pieces = {
      "{", "}", "[", "]", ",", ":", "\"", "\\", "\"token\"", "\"0123456789abcdef\"", "\"name\"", "\"args\"",
      "\"hide_window\"", "\"id\"", "\"__pavrin_callback\"", "null", "true", "false", "-1", "1e400", "0.5",
      "18446744073709551616", "\"\\u0000\"", "\"\\ud800\"", "\xff", "\xc3", " ", "{\"a\":", "[[[[",
  };
  std::string message;
  // Shape 0 puts random pieces where the value of "k" belongs, 1 is raw bytes, 2 is a framed call
  // with nested arrays, and 3 is pieces with no frame.
  const int shape = static_cast<int>(random() % 4);
  if (shape == 0) {
    // A well-formed call whose args are random.
    message = R"({"token":"0123456789abcdef","name":"x","args":{"k":)";
  }
  const std::size_t count = random() % 200;
  for (std::size_t i = 0; i < count; ++i) {
    if (shape == 1) {
      message.push_back(static_cast<char>(random() % 256));
    } else {
      message += pieces[random() % pieces.size()];
    }
  }
  // Replaces what the loop built with arrays 0 to 1999 levels deep.
  if (shape == 2) message = call_with_args(nested(random() % 2000, "[", "]"));
  if (shape == 0) message += "}}";
  return message;
}

TEST(CallMessage, RandomMessagesAreAllAnswered) {
  // Text that is not a number reads as 0, and then the loop sends no message at all.
  const char* seconds_text = std::getenv("PAVRIN_FUZZ_SECONDS");
  const auto budget = std::chrono::duration<double>(seconds_text ? std::atof(seconds_text) : 3.0);
  std::random_device seed_source;
  const auto seed = seed_source();
  // The seed differs on each run, so it is put in the failure trace: the same seed gives the same
  // sequence of messages again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < budget) {
    const std::string message = random_message(random);
    SCOPED_TRACE(message.substr(0, 200));
    expect_answered(message);
    // A fatal assertion inside expect_answered() returns only from that function, so the loop has
    // to stop itself; otherwise one fault would be reported for the rest of the budget.
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
