// set_tray_locale: the page replaces the tray menu texts and tooltip with its own language.
#include "commands/commands.hpp"

namespace pavrin_lib::commands {

CommandResult set_tray_locale(const Args& args, shell::ShellHandle& app, const RelabelTray& relabel_tray) {
  auto show_label = args.string("showLabel");
  if (!show_label) return std::unexpected(show_label.error());
  auto quit_label = args.string("quitLabel");
  if (!quit_label) return std::unexpected(quit_label.error());
  auto tooltip = args.string("tooltip");
  if (!tooltip) return std::unexpected(tooltip.error());
  if (auto applied = relabel_tray(app, *show_label, *quit_label, *tooltip); !applied) {
    return std::unexpected(applied.error());
  }
  return nullptr;
}

}  // namespace pavrin_lib::commands
