// show_main_window and the close-to-hide rule.
#include "desktop/main_window.hpp"

#include "app/compiled_config.hpp"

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
  (void)window.hide();
}

}  // namespace pavrin_lib::desktop
