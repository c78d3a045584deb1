// The run-event handler: on the exit event, put back every change made to other windows.
#pragma once

#include "shell/core/shell_handle.hpp"
#include "state/window_registry.hpp"

namespace pavrin_lib::app {

// Acts on RunEventKind::Exit only; every other event passes untouched.
void handle_run_event(shell::ShellHandle& app, const shell::RunEvent& event);

// Empties saved_opacity, saved_topmost and hidden_windows, in this order, undoing each entry;
// false when the X server cannot be reached and nothing was touched.
bool undo_recorded_changes(state::WindowState& state);

// undo_recorded_changes, then the change journal is removed: nothing is left to undo later.
void run_exit_pass(state::WindowState& state);

// The same on the application's registered state; nothing when none is registered.
void run_exit_pass(shell::ShellHandle& app);

}  // namespace pavrin_lib::app
