// The tray icon "main-tray" on the shell's tray facility.
#include "desktop/main_tray.hpp"

#include <vector>

#include "desktop/main_window.hpp"
#include "shell/menu/tray_menu.hpp"

namespace pavrin_lib::desktop {

namespace {

// Both items enabled and without accelerator, "show" first.
std::expected<shell::TrayMenu, std::string> tray_menu(shell::ShellHandle& app, const std::string& show_label,
                                                  const std::string& quit_label) {
  // The item ids stay fixed while the labels vary with the language. handle_tray_menu compares ids
  // only, so a relabelled menu still reaches the same actions.
  auto show = shell::TrayMenuItem::with_id(app, std::string(kShowItemId), show_label, true);
  if (!show) return std::unexpected(show.error());
  auto quit = shell::TrayMenuItem::with_id(app, std::string(kQuitItemId), quit_label, true);
  if (!quit) return std::unexpected(quit.error());
  return shell::TrayMenu::with_items(app, {*show, *quit});
}

}  // namespace

// A missing default icon is an error here, so no tray is built without one. The menu comes first,
// and its failure is reported before the icon is looked at.
std::expected<void, std::string> build_tray(shell::ShellHandle& app) {
  auto menu = tray_menu(app, std::string(kDefaultShowLabel), std::string(kDefaultQuitLabel));
  if (!menu) return std::unexpected(menu.error());
  const auto& icon = app.config().default_icon;
  if (!icon) return std::unexpected(std::string("no default app icon is configured"));
  // The id given here is the one tray_by_id is asked for later, in tray_shown_by_host and
  // apply_tray_locale. A left click does not open the menu, and handle_tray_click answers only the
  // middle one.
  auto tray = shell::TrayIconBuilder(std::string(kTrayId))
                  .icon(*icon)
                  .menu(*menu)
                  .tooltip(std::string(kDefaultTooltip))
                  .show_menu_on_left_click(false)
                  .on_menu_event(handle_tray_menu)
                  .on_tray_icon_event(handle_tray_click)
                  .on_host_change(handle_tray_host_change)
                  .build(app);
  if (!tray) return std::unexpected(tray.error());
  return {};
}

// An id that matches neither item is ignored.
void handle_tray_menu(shell::ShellHandle& app, std::string_view item_id) {
  if (item_id == kShowItemId) show_main_window(app);
  else if (item_id == kQuitItemId) app.exit(0);
}

void handle_tray_click(shell::TrayIcon& tray, const shell::TrayIconEvent& event) {
  if (event.kind == shell::TrayIconEventKind::MiddleClick) show_main_window(tray.app());
}

// Only the loss of the host calls for action. When a host shows the icon again, nothing is undone
// here.
void handle_tray_host_change(shell::TrayIcon& tray, bool shown) {
  if (!shown) keep_main_window_reachable(tray.app());
}

// False covers two cases: no tray has this id, or it exists but no host shows it. The first test
// also keeps a missing tray from being dereferenced.
bool tray_shown_by_host(const shell::ShellHandle& app) {
  auto tray = shell::tray_by_id(app, kTrayId);
  return tray && tray->shown_by_host();
}

// A whole new menu is built from the labels before the tray is touched, so a failure there leaves
// the old texts in place. The menu is replaced before the tooltip, so an error from the tooltip
// comes when the new menu is already set.
std::expected<void, std::string> apply_tray_locale(shell::ShellHandle& app, const std::string& show_label,
                                                   const std::string& quit_label, const std::string& tooltip) {
  auto menu = tray_menu(app, show_label, quit_label);
  if (!menu) return std::unexpected(menu.error());
  auto tray = shell::tray_by_id(app, kTrayId);
  if (!tray) return std::unexpected(std::string(kTrayMissingText));
  if (auto set = tray->set_menu(*menu); !set) return std::unexpected(set.error());
  if (auto set = tray->set_tooltip(tooltip); !set) return std::unexpected(set.error());
  return {};
}

}  // namespace pavrin_lib::desktop
