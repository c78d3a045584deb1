// The program's single-instance facility: a later launch brings the running one's window up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/core/shell_handle.hpp"
#include "shell/core/plugin.hpp"

namespace pavrin_lib::desktop {

// Runs on the facility's D-Bus thread; argv and cwd of the other launch are not used.
void on_second_instance(shell::ShellHandle& app, std::vector<std::string> argv, std::string cwd);

// The shell's single-instance plugin with on_second_instance as its callback.
std::unique_ptr<shell::Plugin> single_instance_facility();

}  // namespace pavrin_lib::desktop
