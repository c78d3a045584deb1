// Presentation of the main window: bring it to the front, and hide or minimise it instead of closing it.
#pragma once

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::desktop {

// Show, un-minimise and focus the window "main", in this order; outcomes ignored. Only posts.
void show_main_window(shell::ShellHandle& app);

// The application-wide window-event listener: a close request hides the window while a tray host
// shows the tray icon, and minimises it otherwise.
void handle_close_request(shell::Window& window, shell::WindowEvent& event);

// A main window that is hidden comes back minimised; one on screen or minimised stays as it is.
void keep_main_window_reachable(shell::ShellHandle& app);

}  // namespace pavrin_lib::desktop
