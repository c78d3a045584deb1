// The program's link with KWin: our script loaded into KWin, and the private D-Bus connection on
// its own thread through which the script takes our requests and tells us of window events.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/window_control.hpp"

namespace pavrin_lib::platform::kwin {

inline constexpr std::string_view kKWinUnreachableText = "无法连接 KWin，请确认 KWin 正在运行。";
inline constexpr std::string_view kKWinScriptFailedText = "KWin 没有运行本程序的窗口控制脚本。";
inline constexpr std::string_view kKWinNoAnswerText = "KWin 没有及时回应窗口请求，请稍后再试。";
inline constexpr std::string_view kKWinRefusedText = "KWin 拒绝了窗口请求。";

// The name our script is loaded under; a copy left by a run that was killed is removed at start.
inline constexpr std::string_view kScriptName = "com.zelto.pavrin.window-control";

// Every D-Bus call of ours waits this long at most, and a request to the script this long.
inline constexpr std::chrono::milliseconds kCallPatience{1000};
inline constexpr std::chrono::milliseconds kRequestPatience{2000};

// KWin's answer to a request the script could not carry out: "gone" (no such window), "late" (past
// its deadline, not carried out), or the check that refused an argument.
struct ScriptRefusal {
  std::string reason;
};

class KWinLink {
 public:
  using Answer = std::expected<nlohmann::json, std::string>;
  // Called on the link's thread, once per window event KWin reports ("added", "caption", ...).
  using EventListener = std::function<void(std::string_view kind)>;

  // Connects, removes a leftover copy of the script, loads ours and waits for its first call.
  static std::expected<std::unique_ptr<KWinLink>, std::string> start();
  // Unloads the script; requests still waiting are answered with kKWinNoAnswerText.
  ~KWinLink();
  KWinLink(const KWinLink&) = delete;
  KWinLink& operator=(const KWinLink&) = delete;

  // One operation of the script's table, answered within kRequestPatience. A refusal of the script
  // is the error "refused:<reason>" (refusal_reason reads it back); every other error is a sentence.
  Answer ask(std::string_view operation, nlohmann::json args = nlohmann::json::object());

  // Names this KWin: our bus's id and KWin's unique name on it, which no later KWin will have.
  const std::string& server_token() const;

  // Listeners are kept until the returned handle goes; a handle may outlive the link.
  class Subscription;
  std::unique_ptr<Subscription> listen(EventListener listener);

  class Impl;

 private:
  explicit KWinLink(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

class KWinLink::Subscription final : public WindowEventsSubscription {
 public:
  Subscription(std::weak_ptr<Impl> impl, std::uint64_t key) : impl_(std::move(impl)), key_(key) {}
  ~Subscription() override;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

 private:
  std::weak_ptr<Impl> impl_;
  std::uint64_t key_;
};

// The reason of a script refusal; none for any other error.
std::optional<std::string> refusal_reason(const std::string& error);

}  // namespace pavrin_lib::platform::kwin
