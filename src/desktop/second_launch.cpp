// The single-instance callback: the running instance answers a later launch by showing itself.
#include "desktop/second_launch.hpp"

#include "desktop/main_window.hpp"
#include "shell/single_instance/single_instance_plugin.hpp"

namespace pavrin_lib::desktop {

void on_second_instance(shell::ShellHandle& app, std::vector<std::string>, std::string) { show_main_window(app); }

std::unique_ptr<shell::Plugin> single_instance_facility() { return shell::single_instance_plugin(on_second_instance); }

}  // namespace pavrin_lib::desktop
