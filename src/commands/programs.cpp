// hide_program_windows and show_program_windows: every window of one executable at once.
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
  if (auto refused = refuse_without_hiding(*conn); !refused) return std::unexpected(refused.error());
  auto workspaces = platform::read_workspaces(*conn);
  if (!workspaces) return std::unexpected(workspaces.error());
  std::erase_if(*windows, [&](const platform::WindowInfo& info) {
    return info.program_path.empty() || info.program_path != *program_path;
  });

  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());
  auto journaled = state.journal.will_hide(*conn, *windows);
  std::uint64_t count = 0;
  std::vector<platform::WindowId> hiding;
  for (auto& info : *windows) {
    auto window = platform::parse_window_id(info.id);
    // Windows hidden so far stay hidden and recorded.
    if (!window) return std::unexpected(window.error());
    platform::watch_hiding(*conn, *window);
    // The listing found the windows of every workspace; those on others are hidden where they are.
    auto sent = workspaces->elsewhere(info.desktop) ? platform::iconify_window_elsewhere(*conn, *window)
                                                    : platform::iconify_window(*conn, *window);
    if (!sent) continue;
    // The root accepts the request for a window that closed after the listing; such a window is not hidden.
    if (!platform::window_exists(*conn, *window)) continue;
    journaled.keep(*window);
    (**hidden)[*window] = std::move(info);
    hiding.push_back(*window);
    ++count;
  }
  // As hide_window does: the answer comes once the window manager has taken them off the screen.
  platform::await_hidden(*conn, std::move(hiding), platform::kIconifyPatience);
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

  std::uint64_t count = 0;
  std::vector<platform::WindowId> shown;
  for (auto window : selected) {
    // As a restore of each: windows from other workspaces come to the user's.
    if (!platform::bring_to_current_workspace(*conn, *workspaces, window)) continue;
    if (!platform::show_window_quietly(*conn, window)) continue;
    (*hidden)->erase(window);
    shown.push_back(window);
    ++count;
  }
  state.journal.shown(shown);
  if (auto flushed = conn->flush(); !flushed) return std::unexpected(flushed.error());
  return count;
}

}  // namespace pavrin_lib::commands
