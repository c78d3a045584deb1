// The program's desktop-watch facility: tells the page when its window lists may be stale.
#pragma once

#include <memory>

#include "shell/core/plugin.hpp"

namespace pavrin_lib::desktop {

// The shell's desktop-watch plugin; only the page listens, and it re-lists when told.
std::unique_ptr<shell::Plugin> desktop_watch_facility();

}  // namespace pavrin_lib::desktop
