// The page-facing event registry: listen, unlisten, emit and emit to one window.
#include "shell/bridge/event_bus.hpp"

#include <algorithm>

namespace pavrin_lib::shell {

// Keeps one list of listeners for all windows and delivers each emitted event in two stages:
// matching handlers are copied out under the lock, then called without it. Listeners are appended,
// so delivery follows the order of registration. The mutex guards both the list and the id
// counter, which starts at 1 and grows with each registration, so registering the same handler
// twice gives two ids and two deliveries.
std::uint64_t EventBus::listen(std::string event, std::string window_label, Callback handler) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(window_label), std::move(handler)});
  return id;
}

// Both must match: an id that was registered for another event removes nothing.
bool EventBus::unlisten(std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto removed = std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
  return removed > 0;
}

void EventBus::emit(std::string_view event, std::optional<std::string_view> target_label, const Json& payload) {
  std::vector<std::pair<std::uint64_t, Callback>> receivers;
  {
    std::lock_guard lock(mutex_);
    for (const Listener& l : listeners_) {
      if (l.event != event) continue;
      if (target_label && l.window_label != *target_label) continue;
      // Copying the handler means a listener removed after this block still receives the current
      // event.
      receivers.emplace_back(l.id, l.handler);
    }
  }
  // Called outside the lock: a callback only posts, but it must never be able to re-enter us.
  for (const auto& [id, handler] : receivers) {
    handler.call(Json{{"event", event}, {"id", id}, {"payload", payload}});
  }
}

void EventBus::forget_window(std::string_view window_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label; });
}

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace pavrin_lib::shell
