// Presentation of the main window: bring it to the front, and hide it instead of closing it.
#pragma once

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::desktop {

// Show, un-minimise and focus the window "main", in this order; outcomes ignored. Only posts.
void show_main_window(shell::ShellHandle& app);

// The application-wide window-event listener: a close request hides the window instead.
void handle_close_request(shell::Window& window, shell::WindowEvent& event);

}  // namespace pavrin_lib::desktop
