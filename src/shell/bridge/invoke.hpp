// Routing of one page call: program commands by name, built-in "group.operation" through the access list.
#pragma once

#include <string_view>

#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class ShellCore;

// Runs on the UI thread and always answers: a value, the command's error, or the shell's own error.
CommandResult invoke_command(ShellCore& core, std::string_view window_label, std::string_view name, const Args& args);

}  // namespace pavrin_lib::shell
