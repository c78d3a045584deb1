// The compiled-in configuration values.
#include "app/compiled_config.hpp"

#include <string>

namespace pavrin_lib::app {

// Assembles a fresh configuration on each call from the header's constants and the window settings
// written here, and returns it by value.
shell::AppConfig app_config() {
  shell::WindowConfig main;
  main.label = std::string(kMainWindowLabel);
  main.url = "index.html";
  main.title = "Lurvik";
  main.width = 760;
  main.height = 690;
  main.min_width = 660;
  main.min_height = 640;
  main.center = true;
  // Everything else (visible, focused, resizable, decorated, ...) is the shell's default.

  shell::AppConfig config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kVersion);
  config.identifier = std::string(kIdentifier);
  config.package_name = std::string(kPackageName);
  config.description = std::string(kPackageDescription);
  // The window is moved into the list, so any further setting of main has to come before this
  // line.
  config.windows.push_back(std::move(main));
  config.dev_url = std::string(kDevServerUrl);
  config.frontend_dist = std::string(kFrontendDist);
#ifdef PAVRIN_DEV_SERVER
  // Both dev_url and frontend_dist are filled in either way; only this flag depends on the build.
  config.use_dev_server = true;
#endif
  config.default_icon = default_icon();
  return config;
}

}  // namespace pavrin_lib::app
