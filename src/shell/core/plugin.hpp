// A facility initialised while the application is built, which may serve built-in operations.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/shell_handle.hpp"
#include "shell/bridge/command.hpp"

namespace pavrin_lib::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;

  // Called in registration order while the application is built. An error fails the build.
  virtual std::expected<void, std::string> initialize(ShellHandle& app) { (void)app; return {}; }

  // Serves "name.operation" calls after the access list allowed them; nullopt: not served.
  virtual std::optional<CommandResult> invoke(std::string_view operation, const Args& args, ShellHandle& app) {
    (void)operation, (void)args, (void)app;
    return std::nullopt;
  }

  // Sees every run event before the program's run-event handler does.
  virtual void on_event(ShellHandle& app, const RunEvent& event) { (void)app, (void)event; }
};

}  // namespace pavrin_lib::shell
