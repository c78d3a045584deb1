// The command channel's vocabulary: typed arguments from the page, results, page callbacks.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pavrin_lib::shell {

// Ordered, so objects keep the key order they were written in (window records rely on it).
using Json = nlohmann::ordered_json;

// Success is a JSON value; failure is the user-facing error text.
using CommandResult = std::expected<Json, std::string>;

// A JavaScript function the page passed inside its arguments. Calling it is safe from any
// thread: the payload is posted to the UI loop and handed to the page's function.
class Callback {
 public:
  using Sink = std::function<void(std::uint64_t id, const Json& payload)>;
  Callback(std::uint64_t id, std::shared_ptr<const Sink> sink) : id_(id), sink_(std::move(sink)) {}
  std::uint64_t id() const { return id_; }
  void call(const Json& payload) const {
    if (sink_) (*sink_)(id_, payload);
  }

 private:
  std::uint64_t id_;
  std::shared_ptr<const Sink> sink_;
};

// The JSON object of a call's arguments, read by key with JSON type checks. Every getter
// fails with the shell's own argument error text when the key is missing or mistyped.
class Args {
 public:
  // `callbacks`: the ids of the functions the page passed in this call, the only ones callback() accepts.
  Args(Json object, std::shared_ptr<const Callback::Sink> sink = nullptr, std::vector<std::uint64_t> callbacks = {});

  std::expected<std::string, std::string> string(std::string_view key) const;
  std::expected<bool, std::string> boolean(std::string_view key) const;
  std::expected<std::uint32_t, std::string> u32(std::string_view key) const;
  std::expected<std::int64_t, std::string> i64(std::string_view key) const;
  std::expected<double, std::string> number(std::string_view key) const;
  std::expected<std::vector<std::string>, std::string> strings(std::string_view key) const;
  std::expected<Json, std::string> value(std::string_view key) const;
  std::expected<Callback, std::string> callback(std::string_view key) const;
  bool has(std::string_view key) const;
  const Json& raw() const { return object_; }

 private:
  Json object_;
  std::shared_ptr<const Callback::Sink> sink_;
  std::vector<std::uint64_t> callbacks_;
};

class ShellHandle;

// The program's command table: answers a call or reports it as not handled (nullopt).
using CommandHandler = std::function<std::optional<CommandResult>(std::string_view name, const Args& args, ShellHandle& app)>;

}  // namespace pavrin_lib::shell
