// The global-shortcut facility as the program installs it: empty, for the page alone.
#include "desktop/global_shortcuts.hpp"

#include "shell/global_shortcut.hpp"

namespace pavrin_lib::desktop {

std::unique_ptr<shell::Plugin> global_shortcut_facility() { return shell::global_shortcut_plugin(); }

}  // namespace pavrin_lib::desktop
