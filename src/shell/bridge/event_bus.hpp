// Listeners that pages registered for named events, and delivery of emitted events to them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class EventBus {
 public:
  // Returns the listener's id, unique for the application's life.
  std::uint64_t listen(std::string event, std::string window_label, Callback handler);
  // False when no such listener was registered for that event.
  bool unlisten(std::string_view event, std::uint64_t id);
  // Hands {event, id, payload} to every listener of the event, or only to those in the target window.
  void emit(std::string_view event, std::optional<std::string_view> target_label, const Json& payload);
  // Drops the listeners of a window whose page is gone.
  void forget_window(std::string_view window_label);

 private:
  struct Listener {
    std::uint64_t id;
    std::string event;
    std::string window_label;
    Callback handler;
  };
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

// Event names: letters, digits, '-', '/', ':' and '_', not empty.
bool is_valid_event_name(std::string_view name);

}  // namespace pavrin_lib::shell
