// Reading a call's JSON arguments by key, with the shell's own argument error texts.
#include <algorithm>
#include <limits>

#include "shell/bridge/command.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

// The texts read as complete sentences in the program's language, like every other text it answers.
std::string_view json_kind(const Json& value) {
  // Integers of either sign share one word, while 50.0 counts as a number with a fraction. The
  // default takes in the JSON library's remaining types, such as binary.
  switch (value.type()) {
    case Json::value_t::null: return "空值（null）";
    case Json::value_t::boolean: return "布尔值";
    case Json::value_t::string: return "字符串";
    case Json::value_t::array: return "数组";
    case Json::value_t::object: return "对象";
    case Json::value_t::number_float: return "带小数的数";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "整数";
    default: return "不支持的值";
  }
}

std::string missing(std::string_view key) { return cat("缺少必需的参数“", shown_input(key), "”。"); }

// Latin letters and digits are set off from Chinese characters by a space.
std::string_view gap_before(std::string_view text) {
  // The first byte decides: "true 或 false" starts with 0x74 and gets a space, "字符串" starts with
  // 0xE5 and gets none. Without the cast, a signed char would make 0xE5 negative and so less than
  // 0x80.
  return !text.empty() && static_cast<unsigned char>(text.front()) < 0x80 ? " " : "";
}

std::string mistyped(std::string_view key, std::string_view expected, const Json& got) {
  return cat("参数“", shown_input(key), "”应为", gap_before(expected), expected, "，实际是", json_kind(got), "。");
}

// Unlike mistyped, this shows the value itself, since its kind was right. It is called with
// integers only, so dump() has no string that could be invalid UTF-8.
std::string out_of_range(std::string_view key, std::string_view expected, const Json& got) {
  return cat("参数“", shown_input(key), "”应为", gap_before(expected), expected, "，实际是 ", got.dump(), "。");
}

// JSON integers only: a number written with a fraction (even 50.0) is not one.
bool is_integer(const Json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

// Checks in the order missing, wrong kind, out of range, so the caller gets the most basic problem
// first. The parser stores non-negative integers as unsigned and negative ones as signed, and the
// two need separate range checks.
template <class T>
std::expected<T, std::string> integer_in_range(const Json* value, std::string_view key, std::string_view expected) {
  if (!value) return std::unexpected(missing(key));
  if (!is_integer(*value)) return std::unexpected(mistyped(key, expected, *value));
  // This must come before the signed read: 9223372036854775808 fits only std::uint64_t and would
  // turn negative as std::int64_t. For u32, 4294967295 passes and 4294967296 is refused.
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(out_of_range(key, expected, *value));
    }
    return static_cast<T>(n);
  }
  auto n = value->get<std::int64_t>();
  // For u32 the minimum is 0, so -1 fails the first test. The n > 0 guard keeps a negative number
  // from being cast to a huge unsigned one, which would wrongly refuse -1 for i64.
  if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
    return std::unexpected(out_of_range(key, expected, *value));
  }
  return static_cast<T>(n);
}

}  // namespace

Args::Args(Json object, std::shared_ptr<const Callback::Sink> sink, std::vector<std::uint64_t> callbacks)
    : object_(std::move(object)), sink_(std::move(sink)), callbacks_(std::move(callbacks)) {
  // parse_call_message lets args be null; such a call counts as one without arguments.
  if (object_.is_null()) object_ = Json::object();
}

namespace {
// The pointer leads into the object passed in and is valid only while that object is unchanged.
// Anything but an object yields null, which lets callback() probe an argument of any kind.
const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

// A null value counts as absent here, but the typed readers below report it as the wrong type. For
// an optional argument, ask has() before reading it.
bool Args::has(std::string_view key) const {
  const Json* value = find(object_, key);
  return value && !value->is_null();
}

std::expected<std::string, std::string> Args::string(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  if (!value->is_string()) return std::unexpected(mistyped(key, "字符串", *value));
  return value->get<std::string>();
}

std::expected<bool, std::string> Args::boolean(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  if (!value->is_boolean()) return std::unexpected(mistyped(key, "true 或 false", *value));
  return value->get<bool>();
}

std::expected<std::uint32_t, std::string> Args::u32(std::string_view key) const {
  return integer_in_range<std::uint32_t>(find(object_, key), key, "0 到 4294967295 之间的整数");
}

// A literal too large for 64 unsigned bits is parsed as a floating-point number, so it is reported
// as the wrong kind and not as out of range.
std::expected<std::int64_t, std::string> Args::i64(std::string_view key) const {
  return integer_in_range<std::int64_t>(find(object_, key), key, "64 位整数");
}

// Integers are accepted too; above 2^53 the conversion to double may round them.
std::expected<double, std::string> Args::number(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  if (!value->is_number()) return std::unexpected(mistyped(key, "数", *value));
  return value->get<double>();
}

std::expected<std::vector<std::string>, std::string> Args::strings(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  if (!value->is_array()) return std::unexpected(mistyped(key, "字符串数组", *value));
  std::vector<std::string> out;
  out.reserve(value->size());
  for (const Json& item : *value) {
    // One item of another kind fails the whole list, and the text names that item's kind. An empty
    // array is valid and gives an empty vector.
    if (!item.is_string()) return std::unexpected(cat("参数“", shown_input(key), "”应为字符串数组，其中却有", json_kind(item), "。"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Returns a copy of whatever is there, null included; only an absent key is an error.
std::expected<Json, std::string> Args::value(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  return *value;
}

std::expected<Callback, std::string> Args::callback(std::string_view key) const {
  const Json* value = find(object_, key);
  if (!value) return std::unexpected(missing(key));
  const Json* id = find(*value, "__pavrin_callback");
  // A function arrives as an object such as {"__pavrin_callback": 3}. Without a sink there is no
  // way to reach the page, so the argument is refused as if it were no function.
  if (!id || !id->is_number_unsigned() || !sink_) return std::unexpected(mistyped(key, "函数", *value));
  // An id the page did not make for a function of this call would be answered into the void.
  if (std::ranges::find(callbacks_, id->get<std::uint64_t>()) == callbacks_.end()) {
    return std::unexpected(mistyped(key, "函数", *value));
  }
  return Callback(id->get<std::uint64_t>(), sink_);
}

}  // namespace pavrin_lib::shell
