// hide_program_windows and show_program_windows: every window of one executable at once.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/target.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

CommandResult hide_program_windows(const Args& args, WindowState& state) {
  auto program_path = args.string("programPath");
  if (!program_path) return std::unexpected(program_path.error());
  auto opened = platform::open_window_control();
  if (!opened) return std::unexpected(opened.error());
  auto& control = **opened;

  auto windows = platform::list_client_windows();
  if (!windows) return std::unexpected(windows.error());
  if (auto refused = refuse_without_hiding(control, state.ignored_iconify); !refused) return std::unexpected(refused.error());
  auto workspaces = control.read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());
  std::erase_if(*windows, [&](const platform::WindowInfo& info) {
    return info.program_path.empty() || info.program_path != *program_path;
  });

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  auto journaled = state.journal.will_hide(control, *windows);
  // Every id is read before anything is asked, so that a bad one leaves nothing half done.
  std::vector<platform::WindowId> ids;
  for (const auto& info : *windows) {
    auto window = platform::parse_window_id(info.id);
    if (!window) return std::unexpected(window.error());
    ids.push_back(*window);
  }
  std::vector<platform::WindowId> asked;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto window = ids[i];
    control.watch_hiding(window);
    // The listing found the windows of every workspace; those on others are hidden where they are.
    auto sent = workspaces->elsewhere((*windows)[i].desktop) ? control.iconify_window_elsewhere(window)
                                                             : control.iconify_window(window);
    if (!sent) continue;
    // The root accepts the request for a window that closed after the listing; such a window is not hidden.
    if (!control.window_exists(window)) continue;
    asked.push_back(window);
  }
  // As hide_window does: the answer comes once the window manager has taken them off the screen, and
  // counts and records only those it did take off.
  const auto still_shown = control.await_hidden(asked, platform::kIconifyPatience);
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto window = ids[i];
    if (std::ranges::find(asked, window) == asked.end() || std::ranges::find(still_shown, window) != still_shown.end()) {
      continue;
    }
    journaled.keep(window);
    (**hidden)[window] = std::move((*windows)[i]);
    ++count;
  }
  if (!still_shown.empty()) {
    const auto refusal = iconify_ignored(control, state.ignored_iconify, still_shown);
    if (count == 0) return std::unexpected(refusal);
  }
  return count;
}

CommandResult show_program_windows(const Args& args, WindowState& state) {
  auto program_path = args.string("programPath");
  if (!program_path) return std::unexpected(program_path.error());
  auto opened = platform::open_window_control();
  if (!opened) return std::unexpected(opened.error());
  auto& control = **opened;
  auto workspaces = control.read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  // An empty path deliberately selects the windows whose program could not be read.
  std::vector<platform::WindowId> selected;
  for (const auto& [window, info] : **hidden) {
    if (info.program_path == *program_path) selected.push_back(window);
  }

  const auto now = control.server_time();
  std::uint64_t count = 0;
  std::vector<platform::WindowId> shown;
  for (auto window : selected) {
    // As a restore of each: windows from other workspaces come to the user's.
    if (!control.bring_to_current_workspace(*workspaces, window)) continue;
    if (!control.show_window_quietly(window, now)) continue;
    (*hidden)->erase(window);
    shown.push_back(window);
    ++count;
  }
  state.journal.shown(shown);
  if (auto flushed = control.flush(); !flushed) return std::unexpected(flushed.error());
  return count;
}

}  // namespace pavrin_lib::commands
