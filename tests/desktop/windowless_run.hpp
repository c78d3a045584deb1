// The tray tests' application: the program's own configuration without its windows, run to its exit.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <thread>

#include "app/compiled_config.hpp"
#include "shell/core/builder.hpp"

namespace pavrin_lib::desktop_test {

// Builds under `identifier` (a tray needs no window), runs until something calls exit, then joins
// `worker`, which the setup hook starts to act as the user and the host would. Answers the exit
// status, or why the application could not be built.
inline std::expected<int, std::string> run_windowless(shell::Builder& builder, std::string_view identifier,
                                                      std::thread& worker) {
  shell::AppConfig config = app::app_config();
  config.identifier = identifier;
  config.windows.clear();
  auto application = builder.build(config);
  if (!application) return std::unexpected(application.error());
  int status = application->run([](shell::ShellHandle&, const shell::RunEvent&) {});
  if (worker.joinable()) worker.join();
  return status;
}

}  // namespace pavrin_lib::desktop_test
