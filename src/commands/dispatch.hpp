// The command table the shell hands every page call that is not one of its own operations.
#pragma once

#include <optional>
#include <string_view>

#include "shell/app.hpp"
#include "shell/command.hpp"

namespace pavrin_lib::commands {

// nullopt: the name is not one of ours.
std::optional<shell::CommandResult> dispatch(std::string_view name, const shell::Args& args, shell::App& app);

}  // namespace pavrin_lib::commands
