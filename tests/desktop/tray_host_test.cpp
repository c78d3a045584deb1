// A tray knows whether a host shows it, and hears it as StatusNotifierWatchers come and go.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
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

// A worker thread makes a tray host come and go on a private session bus while a windowless
// application runs the tray. The tray's handler stores each report with the tray's own answer at
// that moment, and the worker waits for that report before it takes the next step, which keeps the
// order of reports fixed. After the last step, or the first one without a report, the worker ends
// the application, and the test compares what was collected.
TEST(TrayHost, FollowsWatchersThatComeAndGo) {
  pavrin_test::PrivateSessionBus bus;
  // What the host handler reported, in order.
  desktop_test::Reports<bool> reports;
  // What the tray said about itself right after each report: (report, shown_by_host()).
  std::vector<std::pair<bool, bool>> asked;
  std::optional<bool> before_any_host;
  std::string failure;
  std::thread worker;

  shell::Builder builder;
  builder.setup([&](shell::ShellHandle& app) -> std::expected<void, std::string> {
    auto item = shell::TrayMenuItem::with_id(app, "only", "Only", true);
    if (!item) return std::unexpected(item.error());
    auto menu = shell::TrayMenu::with_items(app, {*item});
    if (!menu) return std::unexpected(menu.error());
    auto tray = shell::TrayIconBuilder("followed")
                    .menu(*menu)
                    .on_host_change([&](shell::TrayIcon& changed, bool shown) {
                      // Stored before reports.add, which wakes the worker: after the last report
                      // the worker ends the application, and the pair must be there by then.
                      asked.emplace_back(shown, changed.shown_by_host());
                      reports.add(shown);
                    })
                    .build(app);
    if (!tray) return std::unexpected(tray.error());
    worker = std::thread([&, app, tray = *tray]() mutable {
      // Asked before the first step creates a host, so the answer must be false.
      before_any_host = tray.shown_by_host();
      // Each step, and the number of reports it must have led to.
      std::optional<pavrin_test::TrayHostDouble> host;
      // The steps share one optional host: emplace brings a watcher up and reset takes it away.
      // The last two leave the watcher running and change only the tray's visibility, which must
      // be reported as well.
      const std::vector<std::pair<std::string, std::function<void()>>> steps = {
          {"a watcher appears", [&] { host.emplace(); }},
          {"the watcher goes away", [&] { host.reset(); }},
          {"another watcher appears", [&] { host.emplace(); }},
          {"the tray is made invisible", [&] { (void)tray.set_visible(false); }},
          {"the tray is made visible again", [&] { (void)tray.set_visible(true); }},
      };
      for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].second();
        // The count is a running total: the third step, i = 2, needs three reports in all. Surplus
        // reports pass here but show up in the comparison of the whole list below.
        if (!reports.wait_for(i + 1)) {
          failure = "no report after: " + steps[i].first;
          break;
        }
      }
      // Reached after a failed step too, so the application is told to end either way.
      app.exit(0);
    });
    return {};
  });
  auto status = desktop_test::run_windowless(builder, "com.zelto.pavrin.trayhost", worker);
  ASSERT_TRUE(status.has_value()) << status.error();

  EXPECT_EQ(*status, 0);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(before_any_host, false);
  EXPECT_EQ(reports.seen(), (std::vector<bool>{true, false, true, false, true}));
  for (const auto& [reported, queried] : asked) EXPECT_EQ(reported, queried);
}

}  // namespace
}  // namespace pavrin_lib
