// list_windows and list_hidden_windows: the two commands that answer arrays of window records.
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "platform/text.hpp"
#include "platform/window_control.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::commands {

namespace {

shell::Json records_json(const std::vector<platform::WindowInfo>& windows) {
  shell::Json array = shell::Json::array();
  for (const auto& window : windows) array.push_back(platform::to_json(window));
  return array;
}

}  // namespace

CommandResult list_windows(const Args&) {
  auto windows = platform::list_client_windows();
  if (!windows) return std::unexpected(windows.error());
  return records_json(*windows);
}

CommandResult list_hidden_windows(const Args&, WindowState& state) {
  auto control = platform::open_window_control();
  if (!control) return std::unexpected(control.error());
  auto workspaces = (*control)->read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());
  auto hidden = state.hidden_windows.lock();
  if (!hidden) return std::unexpected(hidden.error());

  // A window closed while hidden can never be restored, and one the user brought back through another
  // program (a task list, wmctrl) is listed as open: either way it is hidden no more, and its entry
  // goes, from the journal too, so that the two lists never both hold a window.
  std::vector<platform::WindowId> gone;
  std::erase_if(**hidden, [&](const auto& entry) {
    auto back = (*control)->shown_again(*workspaces, entry.first);
    if (back && !*back) return false;
    gone.push_back(entry.first);
    return true;
  });
  if (!gone.empty()) state.journal.shown(gone);

  std::vector<platform::WindowInfo> records;
  records.reserve((*hidden)->size());
  for (const auto& [id, info] : **hidden) records.push_back(info);
  platform::sort_by_title(records);
  return records_json(records);
}

}  // namespace pavrin_lib::commands
