// Single-instance plugin: one running instance per session bus, later launches hand over to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell_handle.hpp"
#include "shell/core/plugin.hpp"

namespace pavrin_lib::shell {

// Called on the plugin's D-Bus thread with a later launch's arguments and working directory.
using SecondInstanceCallback = std::function<void(ShellHandle& app, std::vector<std::string> argv, std::string cwd)>;

inline constexpr std::string_view kSingleInstanceInterface = "org.SingleInstance.DBus";
inline constexpr std::string_view kSingleInstanceMethod = "ExecuteCallback";

// "<identifier>.SingleInstance".
std::string single_instance_bus_name(std::string_view identifier);
// The bus name with "." turned into "/" and "-" into "_", with a leading "/".
std::string single_instance_object_path(std::string_view bus_name);

// The NUL-separated arguments of /proc/<pid>/cmdline, each made valid UTF-8 (U+FFFD for every
// invalid sequence).
std::vector<std::string> split_command_line(std::string_view cmdline);
// Valid UTF-8 with U+FFFD in place of every invalid sequence.
std::string to_valid_utf8(std::string_view bytes);

// The first instance serves ExecuteCallback and calls `callback`; a later one forwards its
// arguments there and ends the process with status 0 from Plugin::initialize.
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback callback);

}  // namespace pavrin_lib::shell
