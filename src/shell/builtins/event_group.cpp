// The "event" group: pages listen to named events and emit them to each other.
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/bridge/event_bus.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

// Turns page calls into operations on the application's shared EventBus. Each operation checks its
// arguments first and touches the bus only when they all pass, so a refused call leaves the
// listeners unchanged. Listening answers with the id that unlistening later needs, together with
// the same event name.
constexpr std::string_view kGroup = "event";

std::expected<std::string, std::string> event_name(const Args& args) {
  auto name = args.string("event");
  if (!name) return name;
  if (!is_valid_event_name(*name)) {
    return std::unexpected(cat("参数“event”的事件名只能包含字母、数字和“-”“/”“:”“_”，实际是“", shown_input(*name), "”。"));
  }
  return name;
}

// The has() test must come first: value() fails for a missing key, and its result is dereferenced
// unchecked. A missing payload is delivered as null.
Json payload_of(const Args& args) { return args.has("payload") ? *args.value("payload") : Json(nullptr); }

CommandResult emit(CallContext& call, const Args& args) {
  auto name = event_name(args);
  if (!name) return std::unexpected(name.error());
  // With no target the event reaches matching listeners in every window, the sender's own
  // included.
  call.core.events().emit(*name, std::nullopt, payload_of(args));
  return Json(nullptr);
}

CommandResult emit_to(CallContext& call, const Args& args) {
  auto target = args.string("target");
  if (!target) return std::unexpected(target.error());
  auto name = event_name(args);
  if (!name) return std::unexpected(name.error());
  // A label that matches no listener is not an error; the call still answers null.
  call.core.events().emit(*name, *target, payload_of(args));
  return Json(nullptr);
}

const Operation kOperations[] = {
    {"emit", true, emit},
    {"emit_to", true, emit_to},
    {"listen", true, listen_to_event},
    {"unlisten", true, unlisten_event},
};

}  // namespace

CommandResult listen_to_event(CallContext& call, const Args& args) {
  auto name = event_name(args);
  if (!name) return std::unexpected(name.error());
  auto handler = args.callback("handler");
  if (!handler) return std::unexpected(handler.error());
  // The listener is filed under the calling window's label, which is what EventBus::forget_window
  // matches on.
  return Json(call.core.events().listen(std::move(*name), std::string(call.window_label), std::move(*handler)));
}

CommandResult unlisten_event(CallContext& call, const Args& args) {
  auto name = event_name(args);
  if (!name) return std::unexpected(name.error());
  auto id = args.u32("eventId");
  if (!id) return std::unexpected(id.error());
  // The result is dropped, so removing a listener twice answers null both times.
  call.core.events().unlisten(*name, *id);
  return Json(nullptr);
}

OperationGroup event_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
