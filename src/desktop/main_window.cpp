// show_main_window, the close rule, the window kept within reach without a tray host, and its place
// kept between runs.
#include "desktop/main_window.hpp"

#include <chrono>

#include "app/compiled_config.hpp"
#include "app/window_place_file.hpp"
#include "desktop/main_tray.hpp"

namespace pavrin_lib::desktop {

namespace {

using namespace std::chrono_literals;

// A drag or a resize is a stream of moves; the place is written this long after the first of them,
// and again after the first one that follows.
constexpr auto kPlaceSettles = 500ms;

// Writes the main window's place when one is due and it differs from the file's.
void write_due_place(const shell::ShellHandle& app) {
  auto* kept = app.try_state<MainWindowPlace>();
  if (kept == nullptr || !kept->due) return;
  kept->due = false;
  auto window = app.get_window(app::kMainWindowLabel);
  if (!window) return;
  // Hidden, minimised or maximised meanwhile: the place the user left is the one on file already.
  const auto place = window->place();
  if (!place || place == kept->on_file) return;
  app::write_window_place(*place);
  kept->on_file = place;
}

}  // namespace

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

std::shared_ptr<MainWindowPlace> place_main_window_as_left(shell::AppConfig& config) {
  auto kept = std::make_shared<MainWindowPlace>();
  kept->on_file = app::read_window_place();
  for (auto& window : config.windows) {
    if (window.label == app::kMainWindowLabel) window.place = kept->on_file;
  }
  return kept;
}

void follow_main_window_place(shell::Window& window, shell::WindowEvent& event) {
  if (window.label() != app::kMainWindowLabel) return;
  auto app = window.app();
  auto* kept = app.try_state<MainWindowPlace>();
  if (kept == nullptr) return;
  switch (event.kind()) {
    case shell::WindowEventKind::Moved:
    case shell::WindowEventKind::Resized:
      if (kept->due) return;
      kept->due = app.post_after(kPlaceSettles, [app] { write_due_place(app); });
      return;
    case shell::WindowEventKind::CloseRequested:
      // Still shown: the hide that follows is only posted.
      write_due_place(app);
      return;
    default:
      return;
  }
}

void keep_main_window_place(shell::ShellHandle& app, const shell::RunEvent& event) {
  if (event.kind == shell::RunEventKind::Exit) write_due_place(app);
}

}  // namespace pavrin_lib::desktop
