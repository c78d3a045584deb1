// The global-shortcut facility as the program installs it: empty, for the page alone.
#include "desktop/page_shortcuts.hpp"

#include "shell/global_shortcut/global_shortcut_plugin.hpp"

namespace pavrin_lib::desktop {

std::unique_ptr<shell::Plugin> global_shortcut_facility() { return shell::global_shortcut_plugin(); }

}  // namespace pavrin_lib::desktop
