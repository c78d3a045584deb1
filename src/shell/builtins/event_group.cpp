// The "event" group: pages listen to named events and emit them to each other.
#include "shell/core/shell_core.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/bridge/event_bus.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

std::expected<std::string, std::string> event_name(const Args& args) {
  auto name = args.string("event");
  if (!name) return name;
  if (!is_valid_event_name(*name)) {
    return std::unexpected(cat("参数“event”的事件名只能包含字母、数字和“-”“/”“:”“_”，实际是“", shown_input(*name), "”。"));
  }
  return name;
}

Json payload_of(const Args& args) { return args.has("payload") ? *args.value("payload") : Json(nullptr); }

}  // namespace

std::optional<CommandResult> invoke_event_operation(CallContext& call, std::string_view operation, const Args& args) {
  EventBus& bus = call.core.events();
  if (operation == "listen") {
    auto name = event_name(args);
    if (!name) return std::unexpected(name.error());
    auto handler = args.callback("handler");
    if (!handler) return std::unexpected(handler.error());
    return Json(bus.listen(std::move(*name), std::string(call.window_label), std::move(*handler)));
  }
  if (operation == "unlisten") {
    auto name = event_name(args);
    if (!name) return std::unexpected(name.error());
    auto id = args.u32("eventId");
    if (!id) return std::unexpected(id.error());
    bus.unlisten(*name, *id);
    return Json(nullptr);
  }
  if (operation == "emit") {
    auto name = event_name(args);
    if (!name) return std::unexpected(name.error());
    bus.emit(*name, std::nullopt, payload_of(args));
    return Json(nullptr);
  }
  if (operation == "emit_to") {
    auto target = args.string("target");
    if (!target) return std::unexpected(target.error());
    auto name = event_name(args);
    if (!name) return std::unexpected(name.error());
    bus.emit(*name, *target, payload_of(args));
    return Json(nullptr);
  }
  return std::nullopt;
}

}  // namespace pavrin_lib::shell
