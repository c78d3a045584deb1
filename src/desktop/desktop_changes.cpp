// The desktop-watch facility as the program installs it: for the page alone.
#include "desktop/desktop_changes.hpp"

#include "shell/desktop_watch/desktop_watch_plugin.hpp"

namespace pavrin_lib::desktop {

std::unique_ptr<shell::Plugin> desktop_watch_facility() { return shell::desktop_watch_plugin(); }

}  // namespace pavrin_lib::desktop
