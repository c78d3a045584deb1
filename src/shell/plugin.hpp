// A facility initialised while the application is built, which may serve built-in operations.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.hpp"
#include "shell/command.hpp"

namespace pavrin_lib::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;

  // Called in registration order while the application is built. An error fails the build.
  virtual std::expected<void, std::string> initialize(App& app) { (void)app; return {}; }

  // Serves "name.operation" calls after the access list allowed them; nullopt: not served.
  virtual std::optional<CommandResult> invoke(std::string_view operation, const Args& args, App& app) {
    (void)operation, (void)args, (void)app;
    return std::nullopt;
  }

  // Sees every run event before the program's run-event handler does.
  virtual void on_event(App& app, const RunEvent& event) { (void)app, (void)event; }
};

}  // namespace pavrin_lib::shell
