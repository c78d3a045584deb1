// The exit pass: one X11 connection, one map at a time under its own lock, failures ignored.
#include "app/exit_pass.hpp"

#include "platform/window_control.hpp"
#include "state/window_registry.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::app {

namespace {

using platform::X11Connection;

void restore_opacities(const X11Connection& conn, platform::WindowState& state) {
  auto locked = state.saved_opacity.lock();
  if (!locked) return;  // this map keeps its entries; the next one still runs
  for (const auto& [window, saved] : locked->take_all()) {
    (void)platform::reset_window_opacity(conn, window, saved);
  }
}

void restore_topmost(const X11Connection& conn, platform::WindowState& state) {
  auto locked = state.saved_topmost.lock();
  if (!locked) return;
  for (const auto& [window, was_above] : locked->take_all()) {
    (void)platform::set_window_above(conn, window, was_above);
  }
}

void restore_hidden(const X11Connection& conn, platform::WindowState& state) {
  // Without workspace hints every window is shown where it is.
  const auto workspaces = platform::read_workspaces(conn).value_or(platform::Workspaces{});
  auto locked = state.hidden_windows.lock();
  if (!locked) return;
  const auto now = platform::server_time(conn);
  for (const auto& [window, info] : locked->take_all()) {
    // Each goes back where it was hidden from; activating one on another workspace could take the
    // user there.
    auto here = platform::show_where_hidden(conn, workspaces, window, info.desktop);
    // Asked for even when the map request could not be sent.
    if (!here || *here) (void)platform::activate_window(conn, window, now);
  }
  (void)conn.flush();
}

}  // namespace

bool undo_recorded_changes(platform::WindowState& state) {
  auto conn = platform::open_x11_connection();
  if (!conn) return false;  // no X server: nothing can be put back
  restore_opacities(*conn, state);
  restore_topmost(*conn, state);
  restore_hidden(*conn, state);
  return true;
}

void run_exit_pass(platform::WindowState& state) {
  // Without the X server the journal stays, so a later start can still put the windows back.
  if (undo_recorded_changes(state)) state.journal.discard();
}

void run_exit_pass(shell::ShellHandle& app) {
  if (auto* state = app.try_state<platform::WindowState>()) run_exit_pass(*state);
}

void handle_run_event(shell::ShellHandle& app, const shell::RunEvent& event) {
  if (event.kind == shell::RunEventKind::Exit) run_exit_pass(app);
}

}  // namespace pavrin_lib::app
