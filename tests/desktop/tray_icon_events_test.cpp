// What a tray host can do to the icon itself (a middle click, the wheel) reaches the tray's icon-event handler.
#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/builder.hpp"
#include "shell/menu/tray_menu.hpp"
#include "shell/tray/tray_icon.hpp"
#include "reports.hpp"
#include "support/tray_host_double.hpp"
#include "windowless_run.hpp"

namespace pavrin_lib {
namespace {

using shell::TrayIconEventKind;

std::string describe(const shell::TrayIconEvent& event) {
  if (event.kind == TrayIconEventKind::MiddleClick) return "middle click";
  constexpr const char* kDirections[] = {"up", "down", "left", "right"};
  return "scroll " + std::to_string(event.delta) + " " + kDirections[static_cast<int>(event.direction)];
}

std::expected<shell::TrayMenu, std::string> menu_of(shell::ShellHandle& app,
                                                   const std::vector<std::pair<std::string, bool>>& items) {
  std::vector<shell::TrayMenuItem> made;
  for (const auto& [id, enabled] : items) {
    auto item = shell::TrayMenuItem::with_id(app, id, id, enabled);
    if (!item) return std::unexpected(item.error());
    made.push_back(*item);
  }
  return shell::TrayMenu::with_items(app, made);
}

// The host's secondary activation and its scrolling reach the icon handler, with the menu the tray
// was built with and with the one it is given later; a middle click selects no item, not even one
// the library could activate for it.
TEST(TrayIconEvents, MiddleClicksAndTheWheelReachTheIconHandlerAndSelectNothing) {
  pavrin_test::PrivateSessionBus bus;
  pavrin_test::TrayHostDouble host;
  // Icon events and menu selections, in the order the tray reported them, as text.
  desktop_test::Reports<std::string> reports;
  std::string failure;
  std::thread worker;

  shell::Builder builder;
  builder.setup([&](shell::ShellHandle& app) -> std::expected<void, std::string> {
    auto menu = menu_of(app, {{"off", false}, {"first", true}, {"second", true}});
    if (!menu) return std::unexpected(menu.error());
    auto tray = shell::TrayIconBuilder("clicked")
                    .menu(*menu)
                    .on_menu_event([&](shell::ShellHandle&, std::string_view id) { reports.add("selected " + std::string(id)); })
                    .on_tray_icon_event([&](shell::TrayIcon& icon, const shell::TrayIconEvent& event) {
                      reports.add(icon.id() + ": " + describe(event));
                    })
                    .build(app);
    if (!tray) return std::unexpected(tray.error());
    worker = std::thread([&, app, tray = *tray]() mutable {
      // Each step as a host acts, and the reports expected after it.
      const std::vector<std::pair<std::vector<std::string>, std::size_t>> steps = {
          {{"wait-item", "--item-id", "clicked"}, 0},
          {{"secondary-activate"}, 1},
          {{"scroll", "3", "vertical"}, 2},
          {{"scroll", "-2", "vertical"}, 3},
          {{"scroll", "1", "horizontal"}, 4},
          {{"scroll", "-4", "horizontal"}, 5},
          {{"click", "1"}, 6},
      };
      for (const auto& [args, count] : steps) {
        if (pavrin_test::run_tray_host_client(args) != 0 || !reports.wait_for(count)) {
          failure = "no report after: " + args.front();
          break;
        }
      }
      if (failure.empty()) {
        auto replaced = menu_of(app, {{"only", true}});
        if (!replaced || !tray.set_menu(*replaced)) failure = "the menu was not replaced";
      }
      if (failure.empty() && (pavrin_test::run_tray_host_client({"wait-menu", "only"}) != 0 ||
                              pavrin_test::run_tray_host_client({"secondary-activate"}) != 0 || !reports.wait_for(7))) {
        failure = "no middle click after the menu changed";
      }
      app.exit(0);
    });
    return {};
  });
  auto status = desktop_test::run_windowless(builder, "com.zelto.pavrin.trayevents", worker);
  ASSERT_TRUE(status.has_value()) << status.error();

  EXPECT_EQ(*status, 0);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(reports.seen(), (std::vector<std::string>{
                                "clicked: middle click",
                                "clicked: scroll 3 down",
                                "clicked: scroll 2 up",
                                "clicked: scroll 1 right",
                                "clicked: scroll 4 left",
                                "selected first",
                                "clicked: middle click",
                            }));
}

}  // namespace
}  // namespace pavrin_lib
