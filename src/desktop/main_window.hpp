// Presentation of the main window: bring it to the front, hide or minimise it instead of closing it,
// and open it where the user left it.
#pragma once

#include <memory>
#include <optional>

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::desktop {

// Show, un-minimise and focus the window "main", in this order; outcomes ignored. Only posts.
void show_main_window(shell::ShellHandle& app);

// The application-wide window-event listener: a close request hides the window while a tray host
// shows the tray icon, and minimises it otherwise.
void handle_close_request(shell::Window& window, shell::WindowEvent& event);

// A main window that is hidden comes back minimised; one on screen or minimised stays as it is.
void keep_main_window_reachable(shell::ShellHandle& app);

// What is known of the main window's place: the one on file, and whether a newer one is waiting to be
// written. Used on the UI thread only.
struct MainWindowPlace {
  std::optional<shell::WindowPlace> on_file;
  bool due = false;
};

// The place kept from the last run goes into the main window's configuration; the answer is to be
// registered as the application's state, for the two below.
std::shared_ptr<MainWindowPlace> place_main_window_as_left(shell::AppConfig& config);

// The window-event listener that keeps the main window's place: written a moment after the user
// stopped moving or resizing it, and at once when a close request hides it.
void follow_main_window_place(shell::Window& window, shell::WindowEvent& event);

// On the exit event, a place not yet written is written.
void keep_main_window_place(shell::ShellHandle& app, const shell::RunEvent& event);

}  // namespace pavrin_lib::desktop
