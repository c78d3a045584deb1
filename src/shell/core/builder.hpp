// Assembling an application: plugins, shared state, command handler, setup hook, listeners.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/core/shell_handle.hpp"
#include "shell/bridge/command.hpp"
#include "shell/core/app_config.hpp"
#include "shell/core/plugin.hpp"

namespace pavrin_lib::shell {

using SetupHook = std::function<std::expected<void, std::string>(ShellHandle& app)>;
using WindowEventListener = std::function<void(Window& window, WindowEvent& event)>;
using RunEventHandler = std::function<void(ShellHandle& app, const RunEvent& event)>;

class Application;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);

  // Groups of built-in operations the pages may call, beside those the plugins serve.
  Builder& operations(std::span<const OperationGroup> groups);

  // One value per type; registering a type twice is a programming error and aborts.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    return manage_erased(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value)));
  }

  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventListener listener);

  // Initialises the toolkit and the plugins (in registration order). Fails without a display.
  std::expected<Application, std::string> build(AppConfig config);

 private:
  Builder& manage_erased(std::type_index type, std::shared_ptr<void> value);
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

class Application {
 public:
  explicit Application(std::shared_ptr<ShellCore> core);
  ~Application();
  Application(Application&&) noexcept;
  Application& operator=(Application&&) noexcept;

  ShellHandle handle() const;

  // Runs the loop: windows created, setup hook run, Ready delivered; then events until exit.
  // Returns the exit status. A failing setup hook or window creation aborts with
  // "Failed to setup app: " and the error.
  int run(RunEventHandler handler);

 private:
  std::shared_ptr<ShellCore> core_;
};

}  // namespace pavrin_lib::shell
