// Window descriptions kept by window id, so a list refresh costs the X server and the desktop
// entries only for windows not seen before.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "commands/desktop_lookup.hpp"
#include "platform/window_id.hpp"
#include "shell/bridge/command.hpp"

namespace pavrin_lib::commands {

class WindowDetailsCache {
 public:
  explicit WindowDetailsCache(DesktopLookup lookup) : lookup_(std::move(lookup)) {}

  const DesktopLookup& lookup() const { return lookup_; }

  const shell::Json* find(platform::WindowId window, std::uint32_t icon_size) const {
    auto found = records_.find({window, icon_size});
    return found == records_.end() ? nullptr : &found->second;
  }

  void keep(platform::WindowId window, std::uint32_t icon_size, shell::Json record) {
    // Ids of closed windows pile up over a long session; starting afresh now and then bounds that.
    if (records_.size() >= kMostRecords) records_.clear();
    records_[{window, icon_size}] = std::move(record);
  }

 private:
  static constexpr std::size_t kMostRecords = 1024;
  DesktopLookup lookup_;
  std::map<std::pair<platform::WindowId, std::uint32_t>, shell::Json> records_;
};

}  // namespace pavrin_lib::commands
