// The program's commands, each answering a JSON value or a user-facing error text.
#pragma once

#include "commands/dispatch.hpp"
#include "commands/window_details_cache.hpp"
#include "shell/bridge/command.hpp"
#include "shell/core/shell_handle.hpp"
#include "state/window_registry.hpp"

namespace pavrin_lib::commands {

using shell::Args;
using shell::CommandResult;
using state::WindowState;

CommandResult list_windows(const Args& args);
// More than a read: entries of windows that are closed or shown again are dropped from the
// registry and the journal before the answer is built.
CommandResult list_hidden_windows(const Args& args, WindowState& state);
// Holds the hidden_windows lock while it waits for the window to leave the screen, and records the
// window only after that. Commands of this exact signature can go through with_state in the table.
CommandResult hide_window(const Args& args, WindowState& state);
// The entry is erased only once the window has been shown; after a failure it can be tried again.
CommandResult restore_hidden_window(const Args& args, WindowState& state);
CommandResult hide_program_windows(const Args& args, WindowState& state);
CommandResult show_program_windows(const Args& args, WindowState& state);
CommandResult set_window_opacity(const Args& args, WindowState& state);
CommandResult restore_window_opacity(const Args& args, WindowState& state);
CommandResult set_window_topmost(const Args& args, WindowState& state);
CommandResult set_tray_locale(const Args& args, shell::ShellHandle& app, const RelabelTray& relabel_tray);
CommandResult take_journal_report(const Args& args, WindowState& state);
CommandResult describe_windows(const Args& args, WindowDetailsCache& cache);
// Needs the state only to see whether this window manager has been found to ignore iconifying.
CommandResult desktop_facts(const Args& args, WindowState& state);
CommandResult quit(const Args& args, shell::ShellHandle& app);
CommandResult desktop_workspaces(const Args& args);
CommandResult search_forms(const Args& args);

}  // namespace pavrin_lib::commands
