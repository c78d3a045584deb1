// Collecting the application's parts, initialising the toolkit and plugins, and running it.
#include "shell/core/builder.hpp"
#include "shell/core/text_cat.hpp"

#include <gtk/gtk.h>


#include "shell/core/shell_core.hpp"
#include "shell/core/fatal.hpp"
#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

// Collects what the program registers and turns it into an application that can run. The
// registering calls store their argument and return the builder; nothing starts until build(),
// which brings up GTK, moves the collected parts into a new ShellCore and then initialises the
// plugins against it. A successful build leaves the builder empty. Application keeps the core
// alive through a shared pointer and passes run() on to it, while handles refer to the core
// weakly.
struct Builder::Parts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::vector<OperationGroup> operation_groups;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  CommandHandler command_handler;
  SetupHook setup_hook;
  std::vector<WindowEventListener> window_listeners;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
// Defined here, where Parts is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::operations(std::span<const OperationGroup> groups) {
  parts_->operation_groups.insert(parts_->operation_groups.end(), groups.begin(), groups.end());
  return *this;
}

Builder& Builder::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  if (!parts_->states.try_emplace(type, std::move(value)).second) {
    fatal(cat("state of type ", type.name(), " is already managed; register one value per type"));
  }
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  // A second call replaces the earlier handler, whereas plugin() and operations() add up.
  parts_->command_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts_->setup_hook = std::move(hook);
  return *this;
}

Builder& Builder::on_window_event(WindowEventListener listener) {
  parts_->window_listeners.push_back(std::move(listener));
  return *this;
}

std::expected<Application, std::string> Builder::build(AppConfig config) {
  // The window manager's class name; GTK would take it from argv[0], which it is not given.
  g_set_prgname(config.package_name.c_str());
  GError* raw_error = nullptr;
  // No argv: the program takes no options, and GTK's own must not be read from it either.
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &raw_error)) {
    // Takes ownership of GLib's error; error_text() copies the message before it is freed.
    GErrorPtr error(raw_error);
    return std::unexpected(error_text(error.get(), "the toolkit could not be initialised"));
  }
  g_set_application_name(config.product_name.c_str());

  // Moves config away, so both names have to be read from it above.
  auto core = std::make_shared<ShellCore>(std::move(config));
  core->plugins = std::move(parts_->plugins);
  core->operation_groups = std::move(parts_->operation_groups);
  // A facility without operations is no group: calls into it stay unknown.
  for (const auto& plugin : core->plugins) {
    if (!plugin->operations().empty()) core->operation_groups.push_back({plugin->name(), plugin->operations()});
  }
  core->states = std::move(parts_->states);
  core->command_handler = std::move(parts_->command_handler);
  core->setup_hook = std::move(parts_->setup_hook);
  core->window_listeners = std::move(parts_->window_listeners);

  // Plugins start only now, with the states in place, so initialize() can already look them up
  // through the handle. The loop is not running yet: a task posted there waits, and exit() ends
  // the process.
  ShellHandle app = core->handle();
  for (auto& plugin : core->plugins) {
    auto ready = plugin->initialize(app);
    if (!ready) return std::unexpected(cat("plugin ", plugin->name(), " failed to initialize: ", ready.error()));
  }
  return Application(std::move(core));
}

Application::Application(std::shared_ptr<ShellCore> core) : core_(std::move(core)) {}
Application::~Application() = default;
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;

ShellHandle Application::handle() const { return core_->handle(); }

int Application::run(RunEventHandler handler) { return core_->run(std::move(handler)); }

}  // namespace pavrin_lib::shell
