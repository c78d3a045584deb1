// One table from command name to command, matched exactly.
#include "commands/dispatch.hpp"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "commands/commands.hpp"
#include "platform/window_state.hpp"

namespace pavrin_lib::commands {

namespace {

using StatefulCommand = CommandResult (*)(const Args&, WindowState&);

constexpr std::array<std::pair<std::string_view, StatefulCommand>, 10> kStatefulCommands{{
    {"hide_window", hide_window},
    {"restore_hidden_window", restore_hidden_window},
    {"list_hidden_windows", list_hidden_windows},
    {"hide_program_windows", hide_program_windows},
    {"show_program_windows", show_program_windows},
    {"set_window_opacity", set_window_opacity},
    {"restore_window_opacity", restore_window_opacity},
    {"set_window_topmost", set_window_topmost},
    {"take_recovery_report", take_recovery_report},
    {"desktop_facts", desktop_facts},
}};

}  // namespace

shell::CommandHandler command_table(RelabelTray relabel_tray, DesktopLookup desktop_lookup) {
  auto details = std::make_shared<WindowDetailsCache>(std::move(desktop_lookup));
  return [relabel_tray = std::move(relabel_tray), details](std::string_view name, const Args& args,
                                                           shell::ShellHandle& app) -> std::optional<CommandResult> {
    if (name == "list_windows") return list_windows(args);
    if (name == "describe_windows") return describe_windows(args, *details);
    if (name == "desktop_workspaces") return desktop_workspaces(args);
    if (name == "set_tray_locale") return set_tray_locale(args, app, relabel_tray);
    if (name == "quit") return quit(args, app);
    for (const auto& [command_name, command] : kStatefulCommands) {
      if (command_name != name) continue;
      // Registered before the loop starts, so a missing registry is a broken assembly, not a user error.
      auto* state = app.try_state<WindowState>();
      if (state == nullptr) return std::unexpected(std::string(platform::kStateLockUnavailableText));
      return command(args, *state);
    }
    return std::nullopt;
  };
}

}  // namespace pavrin_lib::commands
