// The window registry (WindowState): every change the program made to other windows, one lock per map.
#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/window_id.hpp"
#include "platform/window_info.hpp"
#include "state/change_journal.hpp"
#include "state/ignored_iconify.hpp"

namespace pavrin_lib::state {

inline constexpr std::string_view kStateLockUnavailableText = "窗口状态锁不可用";

// Access to a map while its lock is held; releasing happens when this goes away.
template <class Map, class Mutex = std::mutex>
class LockedMap {
 public:
  LockedMap(std::unique_lock<Mutex> lock, Map& map) : lock_(std::move(lock)), map_(&map) {}
  Map& operator*() const { return *map_; }
  Map* operator->() const { return map_; }

  // Takes every entry out, leaving the map empty.
  Map take_all() {
    Map out;
    out.swap(*map_);
    return out;
  }

 private:
  std::unique_lock<Mutex> lock_;
  Map* map_;
};

// A map behind its own mutex. Taking the lock reports failure instead of throwing. The mutex type is
// a parameter only so that a lock which does fail can be put in its place.
template <class Map, class Mutex = std::mutex>
class GuardedMap {
 public:
  std::expected<LockedMap<Map, Mutex>, std::string> lock() noexcept {
    try {
      return LockedMap<Map, Mutex>(std::unique_lock<Mutex>(mutex_), map_);
    } catch (...) {
      return std::unexpected(std::string(kStateLockUnavailableText));
    }
  }

 private:
  Mutex mutex_;
  Map map_;
};

using SavedOpacityMap = std::unordered_map<WindowId, std::optional<std::uint32_t>>;
using SavedTopmostMap = std::unordered_map<WindowId, bool>;
using HiddenWindowsMap = std::unordered_map<WindowId, WindowInfo>;

struct WindowState {
  GuardedMap<SavedOpacityMap> saved_opacity;
  GuardedMap<SavedTopmostMap> saved_topmost;
  GuardedMap<HiddenWindowsMap> hidden_windows;
  // The same changes on disk, for the next start should this run end without its exit pass. Its own
  // lock is only ever taken innermost, while at most one map is held.
  ChangeJournal journal;
  // Hides are refused at once, and the page told iconifying does not work, under this window manager.
  IgnoredIconify ignored_iconify;
};

}  // namespace pavrin_lib::state
