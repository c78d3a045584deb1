// show_main_window, the close rule, and the window kept within reach without a tray host.
#include "desktop/main_window.hpp"

#include "app/compiled_config.hpp"
#include "desktop/main_tray.hpp"

namespace pavrin_lib::desktop {

void show_main_window(shell::ShellHandle& app) {
  auto window = app.get_window(app::kMainWindowLabel);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void handle_close_request(shell::Window& window, shell::WindowEvent& event) {
  if (event.kind() != shell::WindowEventKind::CloseRequested) return;
  // Given before the listener returns, so the shell keeps the window and its page alive.
  event.prevent_close();
  // Hidden, only the tray icon would lead back to it; without a host showing the icon the window
  // goes to the task bar instead.
  if (tray_shown_by_host(window.app())) (void)window.hide();
  else (void)window.minimize();
}

void keep_main_window_reachable(shell::ShellHandle& app) {
  if (auto window = app.get_window(app::kMainWindowLabel)) (void)window->minimize_if_hidden();
}

}  // namespace pavrin_lib::desktop
