// The workspace facts every backend answers with: names, what counts as elsewhere, and a record's
// workspace fields.
#include "platform/workspaces.hpp"

#include "platform/text.hpp"

namespace pavrin_lib::platform {

std::optional<std::string> Workspaces::name_of(std::uint32_t workspace) const {
  // Workspace numbers index names directly, and the list may be shorter than the workspace count,
  // so the bound comes first.
  if (workspace >= names.size() || names[workspace].empty()) return std::nullopt;
  return names[workspace];
}

bool Workspaces::elsewhere(std::optional<std::uint32_t> workspace) const {
  // An unknown current or window workspace counts as not elsewhere. With current 1, workspace 2
  // gives true, while 1 and kAllWorkspaces give false.
  return current && workspace && *workspace != kAllWorkspaces && *workspace != *current;
}

std::vector<std::string> split_desktop_names(std::string_view bytes) {
  std::vector<std::string> names;
  while (!bytes.empty()) {
    const auto end = bytes.find('\0');
    // Empty names are kept so that later ones hold their numbers: "A", an empty text and "B"
    // become entries 0, 1 and 2.
    names.push_back(decode_utf8_lossy(bytes.substr(0, end)));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return names;
}

void note_workspace(WindowInfo& info, const Workspaces& workspaces, std::optional<std::uint32_t> workspace) {
  if (!workspace || *workspace == kAllWorkspaces) {
    // Both fields are cleared so that no earlier workspace stays in a reused record.
    info.desktop.reset();
    info.desktop_name.reset();
    return;
  }
  info.desktop = workspace;
  info.desktop_name = workspaces.name_of(*workspace);
}

}  // namespace pavrin_lib::platform
