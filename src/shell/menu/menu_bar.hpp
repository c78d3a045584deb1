// A page menu shown as the menu bar at the top of a window, above its web view.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "shell/core/shell_handle.hpp"
#include "shell/menu/page_menu.hpp"

namespace pavrin_lib::shell {

class WebWindow;

// The window's earlier menu bar, if any, gives its items back to its menu. The menu's items
// live in the bar while it is shown there, so it cannot pop up or show them elsewhere meanwhile.
// UI thread.
std::expected<void, std::string> show_menu_bar(const ShellHandle& app, WebWindow& window, std::shared_ptr<PageMenu> menu);

}  // namespace pavrin_lib::shell
