// What an application built on the shell is made of: identity, windows, page origin, icon.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pavrin_lib::shell {

// Straight 8-bit RGBA, row by row: width * height * 4 bytes.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Where a window was left, as the window manager placed it: the top-left corner of its frame, the
// size of its contents, and the frame's size around them.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int frame_width = 0;
  int frame_height = 0;
  bool operator==(const WindowPlace&) const = default;
};

struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // relative to the page origin
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  // Where the window was left in an earlier run; it overrides the size, x, y and center above, and
  // is moved onto the monitors' work areas as they are now.
  std::optional<WindowPlace> place;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool drag_drop = true;
  bool maximized = false;
  bool fullscreen = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  std::optional<std::string> theme;  // none: follow the desktop
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::vector<WindowConfig> windows;
  std::string dev_url;         // page origin while the page is developed
  std::string frontend_dist;   // built page files of a packaged program
  bool use_dev_server = false; // chosen when the program is configured, off for releases
  std::optional<Image> default_icon;
  std::optional<std::string> csp;
};

}  // namespace pavrin_lib::shell
