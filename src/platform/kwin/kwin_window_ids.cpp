// Window ids for KWin's windows, hashed from their UUIDs, with the rule for two that collide.
#include "platform/kwin/kwin_window_ids.hpp"

#include <algorithm>

namespace pavrin_lib::platform::kwin {

WindowId hashed_window_id(std::string_view uuid) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : uuid) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

WindowId KWinWindowIds::id_of(const std::string& uuid) {
  if (auto known = ids_.find(uuid); known != ids_.end()) return known->second;
  WindowId id = hashed_window_id(uuid);
  while (uuids_.contains(id)) id = (id == 0xFFFFFFFFu) ? 1 : id + 1;
  ids_.emplace(uuid, id);
  uuids_.emplace(id, uuid);
  return id;
}

void KWinWindowIds::learn(std::vector<std::string> uuids) {
  std::ranges::sort(uuids);
  for (const auto& uuid : uuids) id_of(uuid);
}

std::optional<std::string> KWinWindowIds::uuid_of(WindowId window) const {
  if (auto known = uuids_.find(window); known != uuids_.end()) return known->second;
  return std::nullopt;
}

}  // namespace pavrin_lib::platform::kwin
