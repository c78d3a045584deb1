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

namespace pavrin_lib::shell {
namespace {

constexpr std::string_view kToken = "0123456789abcdef";

std::string good_call() { return R"({"token":"0123456789abcdef","name":"list_windows","args":{}})"; }

std::string call_with_args(std::string_view args, std::string_view token = kToken) {
  return std::string(R"({"token":")") + std::string(token) + R"(","name":"hide_window","args":)" + std::string(args) +
         "}";
}

std::string nested(std::size_t depth, std::string_view open, std::string_view close) {
  std::string text;
  text.reserve(depth * (open.size() + close.size()) + 1);
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += "0";
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

bool is_sentence(const std::string& text) { return text.ends_with("。"); }

// Uses everything the shell does with a call: typed reads, a copy, writing it out, destroying it.
void use(const CallMessage& call) {
  Args args(call.args);
  for (const auto& [key, value] : args.raw().items()) {
    (void)args.string(key);
    (void)args.u8(key);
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
  else EXPECT_TRUE(is_sentence(call.error())) << call.error();
  auto next = parse_call_message(good_call(), kToken);
  ASSERT_TRUE(next.has_value()) << next.error();
  EXPECT_EQ(next->name, "list_windows");
}

TEST(CallMessage, HostileShapesGetTheirOwnSentence) {
  const struct {
    const char* what;
    std::string message;
    std::string_view error;
  } cases[] = {
      {"1,000,000 nested arrays", call_with_args(nested(1'000'000, "[", "]")), kCallTooDeepText},
      {"1,000,000 nested objects", call_with_args(nested(1'000'000, R"({"a":)", "}")), kCallTooDeepText},
      {"deep nesting without a closing bracket", nested(1'000'000, "[", ""), kCallTooDeepText},
      {"one level past the bound", call_with_args(nested(kMaxCallMessageDepth, "[", "]")), kCallTooDeepText},
      {"a string past the size bound", call_with_args("\"" + std::string(kMaxCallMessageBytes, 'x') + "\""),
       kCallTooLargeText},
      {"invalid JSON", "{\"token\":", kMalformedCallText},
      {"not an object", "[1,2]", kMalformedCallText},
      {"empty", "", kMalformedCallText},
      {"wrong token", call_with_args("{}", "fedcba9876543210"), kForeignSenderText},
      {"token of another type", R"({"token":1,"name":"x","args":{}})", kForeignSenderText},
      {"no token", R"({"name":"x","args":{}})", kForeignSenderText},
      {"name not a string", R"({"token":"0123456789abcdef","name":[],"args":{}})", kMalformedCallText},
      {"args an array", call_with_args("[]"), kMalformedCallText},
      {"args missing", R"({"token":"0123456789abcdef","name":"x"})", kMalformedCallText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto call = parse_call_message(c.message, kToken);
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), c.error);
    expect_answered(c.message);
  }
}

TEST(CallMessage, BoundsLetRealCallsThrough) {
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

// Random JSON-ish text: fragments of real calls, brackets, strings, numbers and raw bytes.
std::string random_message(std::mt19937_64& random) {
  static const std::vector<std::string> pieces = {
      "{", "}", "[", "]", ",", ":", "\"", "\\", "\"token\"", "\"0123456789abcdef\"", "\"name\"", "\"args\"",
      "\"hide_window\"", "\"id\"", "\"__pavrin_callback\"", "null", "true", "false", "-1", "1e400", "0.5",
      "18446744073709551616", "\"\\u0000\"", "\"\\ud800\"", "\xff", "\xc3", " ", "{\"a\":", "[[[[",
  };
  std::string message;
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
  if (shape == 2) message = call_with_args(nested(random() % 2000, "[", "]"));
  if (shape == 0) message += "}}";
  return message;
}

TEST(CallMessage, RandomMessagesAreAllAnswered) {
  const char* seconds_text = std::getenv("PAVRIN_FUZZ_SECONDS");
  const auto budget = std::chrono::duration<double>(seconds_text ? std::atof(seconds_text) : 3.0);
  std::random_device seed_source;
  const auto seed = seed_source();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < budget) {
    const std::string message = random_message(random);
    SCOPED_TRACE(message.substr(0, 200));
    expect_answered(message);
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
