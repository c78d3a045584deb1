// A facility initialised while the application is built, which may serve built-in operations.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/shell_handle.hpp"
#include "shell/bridge/operation_table.hpp"

namespace pavrin_lib::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;

  // Called in registration order while the application is built. An error fails the build.
  virtual std::expected<void, std::string> initialize(ShellHandle& app) { (void)app; return {}; }

  // The table of the "name.operation" calls it serves, with their grants; the plugin outlives it.
  virtual std::span<const Operation> operations() const { return {}; }

  // Sees every run event before the program's run-event handler does.
  virtual void on_event(ShellHandle& app, const RunEvent& event) { (void)app, (void)event; }
};

}  // namespace pavrin_lib::shell
