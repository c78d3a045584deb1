// The desktop-watch facility as the program installs it: for the page alone, following KWin's own
// window events where KWin carries out window control.
#include "desktop/desktop_changes.hpp"

#include "platform/window_control.hpp"
#include "shell/desktop_watch/desktop_watch_plugin.hpp"

namespace pavrin_lib::desktop {

std::unique_ptr<shell::Plugin> desktop_watch_facility() {
  return shell::desktop_watch_plugin([](std::function<void()> changed) -> std::shared_ptr<void> {
    return platform::listen_window_events(std::move(changed));
  });
}

}  // namespace pavrin_lib::desktop
