// Window ids for KWin's windows: 32-bit numbers, as the page and the journal know windows, made from
// KWin's UUIDs the same way in every run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_id.hpp"

namespace pavrin_lib::platform::kwin {

// FNV-1a of the UUID's text, never 0 (no window).
WindowId hashed_window_id(std::string_view uuid);

// The ids given out in this run. A UUID keeps the id it was first given. Two UUIDs that hash alike
// are told apart by taking the next free number, the one first in text order first, so that a later
// run that sees the same windows gives the same ids.
class KWinWindowIds {
 public:
  WindowId id_of(const std::string& uuid);
  // Gives ids to every UUID not seen yet, in text order.
  void learn(std::vector<std::string> uuids);
  std::optional<std::string> uuid_of(WindowId window) const;

 private:
  std::map<std::string, WindowId> ids_;
  std::map<WindowId, std::string> uuids_;
};

}  // namespace pavrin_lib::platform::kwin
