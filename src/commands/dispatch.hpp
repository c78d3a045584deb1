// The command table the shell hands every page call that is not one of its own operations.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "commands/desktop_lookup.hpp"
#include "shell/bridge/command.hpp"
#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::commands {

// set_tray_locale relabels the program's tray, which the desktop layer owns; the table is
// handed that step instead of reaching sideways for it.
using RelabelTray = std::function<std::expected<void, std::string>(
    shell::ShellHandle& app, const std::string& show_label, const std::string& quit_label, const std::string& tooltip)>;

// Names that are not ours answer nullopt, so the shell can report them as unknown.
// The lookup serves describe_windows; without one, windows are described from the X server alone.
shell::CommandHandler command_table(RelabelTray relabel_tray, DesktopLookup desktop_lookup = {});

}  // namespace pavrin_lib::commands
