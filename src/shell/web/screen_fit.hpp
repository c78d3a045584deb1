// A window's remembered place brought onto the monitors as they are now.
#pragma once

#include <span>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::shell {

// A monitor's work area: the part panels and docks leave to windows.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A place whose frame lies within one work area stays as it is. Any other is moved into the work area
// that shows most of its frame (the nearest one when none shows any), shrunk to fit it, though not
// below the minimum size of the contents. Without work areas nothing can be said, and it stays.
WindowPlace fit_on_screen(WindowPlace place, std::span<const ScreenArea> areas, int min_width, int min_height);

}  // namespace pavrin_lib::shell
