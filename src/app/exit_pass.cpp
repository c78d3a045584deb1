// The exit pass: one window-control session, one map at a time under its own lock, failures ignored.
#include "app/exit_pass.hpp"

#include "platform/window_control.hpp"
#include "state/window_registry.hpp"

namespace pavrin_lib::app {

namespace {

using platform::WindowControl;

void restore_opacities(WindowControl& control, state::WindowState& state) {
  auto locked = state.saved_opacity.lock();
  if (!locked) return;  // this map keeps its entries; the next one still runs
  for (const auto& [window, saved] : locked->take_all()) {
    (void)control.reset_window_opacity(window, saved);
  }
}

void restore_topmost(WindowControl& control, state::WindowState& state) {
  auto locked = state.saved_topmost.lock();
  if (!locked) return;
  for (const auto& [window, was_above] : locked->take_all()) {
    (void)control.set_window_above(window, was_above);
  }
}

void restore_hidden(WindowControl& control, state::WindowState& state) {
  // Without workspace hints every window is shown where it is.
  const auto workspaces = control.read_workspaces().value_or(platform::Workspaces{});
  auto locked = state.hidden_windows.lock();
  if (!locked) return;
  const auto now = control.server_time();
  for (const auto& [window, info] : locked->take_all()) {
    // Each goes back where it was hidden from; activating one on another workspace could take the
    // user there.
    auto here = control.show_where_hidden(workspaces, window, info.desktop);
    // Asked for even when the map request could not be sent.
    if (!here || *here) (void)control.activate_window(window, now);
  }
  (void)control.flush();
}

}  // namespace

bool undo_recorded_changes(state::WindowState& state) {
  auto control = platform::open_window_control();
  if (!control) return false;  // no X server: nothing can be put back
  restore_opacities(**control, state);
  restore_topmost(**control, state);
  restore_hidden(**control, state);
  return true;
}

void run_exit_pass(state::WindowState& state) {
  // Without the X server the journal stays, so a later start can still put the windows back.
  if (undo_recorded_changes(state)) state.journal.discard();
}

void run_exit_pass(shell::ShellHandle& app) {
  if (auto* state = app.try_state<state::WindowState>()) run_exit_pass(*state);
}

void handle_run_event(shell::ShellHandle& app, const shell::RunEvent& event) {
  if (event.kind == shell::RunEventKind::Exit) run_exit_pass(app);
}

}  // namespace pavrin_lib::app
