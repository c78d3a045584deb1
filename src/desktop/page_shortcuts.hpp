// The program's global-shortcut facility: only the page registers shortcuts and hears them.
#pragma once

#include <memory>

#include "shell/core/plugin.hpp"

namespace pavrin_lib::desktop {

// The shell's global-shortcut plugin with no shortcuts and no handler of the program's own.
std::unique_ptr<shell::Plugin> global_shortcut_facility();

}  // namespace pavrin_lib::desktop
