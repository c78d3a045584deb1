// desktop_facts: what the page should tell the user about their desktop before they meet it.
#include "commands/commands.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

CommandResult desktop_facts(const Args&, WindowState& state) {
  // Under KWin every window, native or XWayland, is reached through KWin itself, and shortcuts
  // through KWin's own kglobalaccel; under a wlroots compositor native windows are listed too, but
  // shortcuts still come from XWayland's key grabs.
  const bool wayland_session = platform::wayland_session();
  const auto backend = platform::window_control_backend();
  const bool wayland = wayland_session && backend == platform::Backend::Xcb;
  const bool shortcuts_everywhere = !wayland_session || backend == platform::Backend::KWin;
  auto control = platform::open_window_control();
  if (!control) return std::unexpected(control.error());
  auto facts = (*control)->read_desktop_facts();
  if (!facts) return std::unexpected(facts.error());

  shell::Json answer = shell::Json::object();
  answer["window_manager"] = {
      {"name", facts->window_manager ? shell::Json(*facts->window_manager) : shell::Json(nullptr)},
      {"client_list", facts->client_list},
      // Announced is not done: a window manager seen to ignore iconifying cannot hide windows.
      {"iconify", facts->iconify && !state.ignored_iconify.remembered(facts->check_window)},
      {"always_on_top", facts->always_on_top},
  };
  answer["compositing"] = facts->compositing;
  answer["wayland"] = wayland;
  // The shortcut facility grabs keys on the X server: on an X11 desktop that is every key press;
  // under Wayland the compositor hands X only the presses made while an X11 window has the focus.
  answer["shortcuts"] = {{"available", true}, {"where", shortcuts_everywhere ? "everywhere" : "x11_focus"}};
  return answer;
}

}  // namespace pavrin_lib::commands
