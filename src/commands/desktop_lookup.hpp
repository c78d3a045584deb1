// What describing windows needs from the desktop beyond the X server: installed applications and
// pictures the page can show. The shell provides both; the table is handed them at assembly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/window_details.hpp"

namespace pavrin_lib::commands {

struct AppEntry {
  std::string id;          // desktop file id
  std::string name;        // display name
  std::string icon;        // a data URL of its themed icon at the asked size, or empty
  std::string matched_by;  // "application_id", "startup_wm_class", "desktop_id" or "executable"
};

struct DesktopLookup {
  // The installed application a window belongs to; none when no entry matches.
  std::function<std::optional<AppEntry>(const platform::WindowDetails& window, std::uint32_t icon_size)> find_app;
  // The window's own picture as a data URL, fitted to size.
  std::function<std::optional<std::string>(const platform::WindowIcon& icon, std::uint32_t size)> icon_image;
};

}  // namespace pavrin_lib::commands
