// The program's tray icon "main-tray": its two-item menu, what selections and clicks do, relabelling.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/core/shell_handle.hpp"
#include "shell/tray/tray_icon.hpp"

namespace pavrin_lib::desktop {

inline constexpr std::string_view kTrayId = "main-tray";
inline constexpr std::string_view kShowItemId = "show";
inline constexpr std::string_view kQuitItemId = "quit";
inline constexpr std::string_view kDefaultShowLabel = "显示主窗口";
inline constexpr std::string_view kDefaultQuitLabel = "退出程序";
inline constexpr std::string_view kDefaultTooltip = "Lurvik";
inline constexpr std::string_view kTrayMissingText = "系统托盘不可用";

// The setup step: builds the menu and the tray; the first error met is the setup's error.
std::expected<void, std::string> build_tray(shell::ShellHandle& app);

// "show" brings the main window up, "quit" asks the shell to exit with 0; other ids do nothing.
void handle_tray_menu(shell::ShellHandle& app, std::string_view item_id);

// A middle click (the host's secondary activation) brings the main window up: hosts open the
// menu on a left click and tell the program nothing of it, so this is the one-click way back.
// Scrolling over the icon does nothing.
void handle_tray_click(shell::TrayIcon& tray, const shell::TrayIconEvent& event);

// When no host shows the icon any more, a main window hidden in the tray comes back minimised.
void handle_tray_host_change(shell::TrayIcon& tray, bool shown);

// Whether a tray host shows "main-tray" now; false without the tray.
bool tray_shown_by_host(const shell::ShellHandle& app);

// The effect of set_tray_locale: a new two-item menu with these texts, then the tooltip.
std::expected<void, std::string> apply_tray_locale(shell::ShellHandle& app, const std::string& show_label,
                                                   const std::string& quit_label, const std::string& tooltip);

}  // namespace pavrin_lib::desktop
