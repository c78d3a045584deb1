// One client window as the program describes it, and the map states X11 reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pavrin_lib::platform {

struct WindowInfo {
  std::string id;  // format_window_id of the window
  std::string title;
  std::uint32_t process_id = 0;
  std::string program_path;
  bool is_topmost = false;
  // The workspace, numbered from 0 as _NET_WM_DESKTOP numbers it; none for a window on every
  // workspace or when the window manager does not say. A hidden window's record keeps the one it
  // was hidden from.
  std::optional<std::uint32_t> desktop = std::nullopt;
  // That workspace's name from _NET_DESKTOP_NAMES; none when it has no name.
  std::optional<std::string> desktop_name = std::nullopt;

  bool operator==(const WindowInfo&) const = default;
};

// Keys in exactly this order: id, title, process_id, program_path, is_topmost, desktop, desktop_name.
nlohmann::ordered_json to_json(const WindowInfo& info);

enum class MapState : std::uint8_t { Unmapped = 0, Unviewable = 1, Viewable = 2 };

}  // namespace pavrin_lib::platform
