// Assembles the application: facilities, shared state, commands, setup hook, listeners, exit pass.
#include "run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/config.hpp"
#include "app/exit_pass.hpp"
#include "commands/dispatch.hpp"
#include "desktop/main_window.hpp"
#include "platform/window_state.hpp"
#include "shell/builder.hpp"

namespace pavrin_lib {

int run() {
  shell::Builder builder;

  // Row 1: single-instance facility (on_second_instance → show_main_window).
  // TODO(facilities): register the single-instance plugin here once src/desktop/single_instance.hpp lands.

  // Row 2: global-shortcut facility, no shortcuts and no native handler.
  // TODO(facilities): register the global-shortcut plugin here once src/desktop/global_shortcuts.hpp lands.

  // Row 3: the one registry of changes made to other windows.
  builder.manage(std::make_shared<platform::WindowState>());

  // Row 4: the command table.
  builder.invoke_handler(commands::dispatch);

  // Row 5: the setup hook that builds the tray.
  // TODO(facilities): call the tray builder here once src/desktop/tray.hpp lands.
  builder.setup([](shell::App&) -> std::expected<void, std::string> { return {}; });

  // Row 6: close requests hide the window.
  builder.on_window_event(desktop::handle_close_request);

  auto application = builder.build(app::app_config());
  if (!application) {
    std::fprintf(stderr, "failed to build the application: %s\n",
                 application.error().c_str());
    std::fflush(stderr);
    std::abort();
  }
  // Row 7: the run-event handler with the exit pass.
  return application->run(app::handle_run_event);
}

}  // namespace pavrin_lib
