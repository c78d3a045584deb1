// Routing of one page call: program commands by name, built-in "group.operation" through the access list.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class ShellCore;

// Runs on the UI thread and always answers: a value, the command's error, or the shell's own error.
CommandResult invoke_command(ShellCore& core, std::string_view window_label, std::string_view name, const Args& args);

// How many calls the program's command handler has been given, for tests that check a hidden
// page leaves the native side alone.
std::uint64_t program_commands_run();

}  // namespace pavrin_lib::shell
