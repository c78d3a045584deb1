// hide_program_windows and show_program_windows: every window of one executable at once.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/target.hpp"
#include "platform/window_control.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::commands {

CommandResult hide_program_windows(const Args& args, WindowState& state) {
  auto program_path = args.string("programPath");
  if (!program_path) return std::unexpected(program_path.error());
  auto conn = platform::open_x11_connection();
  if (!conn) return std::unexpected(conn.error());

  auto windows = platform::list_client_windows();
  if (!windows) return std::unexpected(windows.error());
  if (auto refused = refuse_without_hiding(*conn, state.ignored_iconify); !refused) return std::unexpected(refused.error());
  auto workspaces = platform::read_workspaces(*conn);
  if (!workspaces) return std::unexpected(workspaces.error());
  std::erase_if(*windows, [&](const platform::WindowInfo& info) {
    return info.program_path.empty() || info.program_path != *program_path;
  });

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  auto journaled = state.journal.will_hide(*conn, *windows);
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
    platform::watch_hiding(*conn, window);
    // The listing found the windows of every workspace; those on others are hidden where they are.
    auto sent = workspaces->elsewhere((*windows)[i].desktop) ? platform::iconify_window_elsewhere(*conn, window)
                                                             : platform::iconify_window(*conn, window);
    if (!sent) continue;
    // The root accepts the request for a window that closed after the listing; such a window is not hidden.
    if (!platform::window_exists(*conn, window)) continue;
    asked.push_back(window);
  }
  // As hide_window does: the answer comes once the window manager has taken them off the screen, and
  // counts and records only those it did take off.
  const auto still_shown = platform::await_hidden(*conn, asked, platform::kIconifyPatience);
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
    const auto refusal = iconify_ignored(*conn, state.ignored_iconify, still_shown);
    if (count == 0) return std::unexpected(refusal);
  }
  return count;
}

CommandResult show_program_windows(const Args& args, WindowState& state) {
  auto program_path = args.string("programPath");
  if (!program_path) return std::unexpected(program_path.error());
  auto conn = platform::open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  auto workspaces = platform::read_workspaces(*conn);
  if (!workspaces) return std::unexpected(workspaces.error());

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  // An empty path deliberately selects the windows whose program could not be read.
  std::vector<platform::WindowId> selected;
  for (const auto& [window, info] : **hidden) {
    if (info.program_path == *program_path) selected.push_back(window);
  }

  const auto now = platform::server_time(*conn);
  std::uint64_t count = 0;
  std::vector<platform::WindowId> shown;
  for (auto window : selected) {
    // As a restore of each: windows from other workspaces come to the user's.
    if (!platform::bring_to_current_workspace(*conn, *workspaces, window)) continue;
    if (!platform::show_window_quietly(*conn, window, now)) continue;
    (*hidden)->erase(window);
    shown.push_back(window);
    ++count;
  }
  state.journal.shown(shown);
  if (auto flushed = conn->flush(); !flushed) return std::unexpected(flushed.error());
  return count;
}

}  // namespace pavrin_lib::commands
