// One table from command name to command, matched exactly.
#include "commands/dispatch.hpp"

#include <memory>
#include <string>
#include <utility>

#include "commands/commands.hpp"
#include "state/window_registry.hpp"

namespace pavrin_lib::commands {

namespace {

// What any command may need; each takes its own part.
struct CommandContext {
  // All members are references, valid for one call only: the handler builds a context on its
  // stack, and a command must not keep any of them.
  const Args& args;
  shell::ShellHandle& app;
  WindowDetailsCache& details;
  const RelabelTray& relabel_tray;
};

using Command = CommandResult (*)(CommandContext&);

// Commands on the registry of changes made to other windows.
template <CommandResult (*command)(const Args&, WindowState&)>
CommandResult with_state(CommandContext& context) {
  // Registered before the loop starts, so a missing registry is a broken assembly, not a user error.
  auto* state = context.app.try_state<WindowState>();
  // Returned before the command is entered, so commands behind with_state can rely on a registry
  // being there.
  if (state == nullptr) return std::unexpected(std::string(state::kStateLockUnavailableText));
  return command(context.args, *state);
}

// A command can be reached from the page only through a row here. The lambdas capture nothing and
// so convert to plain function pointers, which lets the table be constexpr. They pick the
// arguments for commands whose signature does not fit with_state.
constexpr std::pair<std::string_view, Command> kCommands[] = {
    {"list_windows", [](CommandContext& c) { return list_windows(c.args); }},
    {"describe_windows", [](CommandContext& c) { return describe_windows(c.args, c.details); }},
    {"desktop_workspaces", [](CommandContext& c) { return desktop_workspaces(c.args); }},
    {"search_forms", [](CommandContext& c) { return search_forms(c.args); }},
    {"set_tray_locale", [](CommandContext& c) { return set_tray_locale(c.args, c.app, c.relabel_tray); }},
    {"quit", [](CommandContext& c) { return quit(c.args, c.app); }},
    {"hide_window", with_state<hide_window>},
    {"restore_hidden_window", with_state<restore_hidden_window>},
    {"list_hidden_windows", with_state<list_hidden_windows>},
    {"hide_program_windows", with_state<hide_program_windows>},
    {"show_program_windows", with_state<show_program_windows>},
    {"set_window_opacity", with_state<set_window_opacity>},
    {"restore_window_opacity", with_state<restore_window_opacity>},
    {"set_window_topmost", with_state<set_window_topmost>},
    {"take_journal_report", with_state<take_journal_report>},
    {"desktop_facts", with_state<desktop_facts>},
};

}  // namespace

shell::CommandHandler command_table(RelabelTray relabel_tray, DesktopLookup desktop_lookup) {
  // Shared ownership keeps the cache alive after this function returns, and copies of the handler
  // use the same one, so details kept by one call are there for the next.
  auto details = std::make_shared<WindowDetailsCache>(std::move(desktop_lookup));
  return [relabel_tray = std::move(relabel_tray), details](std::string_view name, const Args& args,
                                                           shell::ShellHandle& app) -> std::optional<CommandResult> {
    // A linear search: "quit" passes five rows and runs the sixth, while "Quit" matches none.
    for (const auto& [command_name, command] : kCommands) {
      if (command_name != name) continue;
      CommandContext context{args, app, *details, relabel_tray};
      // The result is wrapped in the optional even when it is an error, so a command that failed
      // is never mistaken for an unknown name.
      return command(context);
    }
    return std::nullopt;
  };
}

}  // namespace pavrin_lib::commands
