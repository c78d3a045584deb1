// The tray as the program builds and relabels it, seen through the shell's tray facility.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/main_tray.hpp"
#include "shell/core/builder.hpp"
#include "shell/tray/tray_icon.hpp"
#include "windowless_run.hpp"

namespace pavrin_lib {
namespace {

// One windowless application run builds the tray, relabels it from the setup hook and again from a
// worker thread, and records what the tray says after each step. MenuSeen and menu_of copy a
// menu's state into plain values, so the snapshots can be compared after the application has
// ended. The hook and the worker only fill the test's local variables; the expectations on them
// follow once run_windowless has returned. The order matters: relabelling is tried before a tray
// exists, then the tray is built, and the worker starts last.
struct MenuSeen {
  std::vector<std::string> ids;
  std::vector<std::string> texts;
  std::vector<bool> enabled;
};

// The three lists run in parallel: position i in each describes item i. A tray without a menu
// gives three empty lists, which fail the comparisons below.
MenuSeen menu_of(const shell::TrayIcon& tray) {
  MenuSeen seen;
  if (auto menu = tray.menu()) {
    for (const auto& item : menu->items()) {
      seen.ids.push_back(item.id());
      seen.texts.push_back(item.text());
      seen.enabled.push_back(item.is_enabled());
    }
  }
  return seen;
}

// One application run: the setup hook checks the UI-thread path and starts a worker thread that
// relabels through the hand-over path and then asks the loop to exit.
TEST(TrayFacility, BuildRelabelAndLookUp) {
  std::optional<std::string> missing_error;
  std::optional<std::string> second_build_error;
  // Starts as an error, so a hook that never got this far cannot pass for a successful build.
  std::expected<void, std::string> built = std::unexpected(std::string("not run"));
  MenuSeen defaults, after_ui, after_worker;
  std::optional<std::string> default_tooltip, tooltip_ui, tooltip_worker, title;
  std::optional<std::string> icon_path;
  // Starts as the opposite of the expected value, so the false checked below must have come from
  // the tray.
  bool left_click_menu = true;
  std::expected<void, std::string> from_worker = std::unexpected(std::string("not run"));
  std::thread worker;

  shell::Builder builder;
  builder.setup([&](shell::ShellHandle& app) -> std::expected<void, std::string> {
    // No tray has been built yet, so this call has to fail; if it succeeded, missing_error would
    // stay empty and its check would fail.
    if (auto missing = desktop::apply_tray_locale(app, "a", "b", "c"); !missing) missing_error = missing.error();
    built = desktop::build_tray(app);
    if (!built) return {};
    auto tray = shell::tray_by_id(app, desktop::kTrayId);
    if (!tray) return {};
    defaults = menu_of(*tray);
    default_tooltip = tray->tooltip();
    title = tray->title();
    icon_path = tray->icon_path();
    left_click_menu = tray->show_menu_on_left_click();
    // The id is already taken, so the second build must be refused, and the first tray must still
    // take the relabelling that follows.
    if (auto again = desktop::build_tray(app); !again) second_build_error = again.error();

    if (desktop::apply_tray_locale(app, "Show window", "Quit", "In English")) {
      after_ui = menu_of(*tray);
      tooltip_ui = tray->tooltip();
    }
    // The handle is captured by value because the hook returns while the thread may still be
    // running; the results are captured by reference and belong to the test's own scope.
    worker = std::thread([&, app]() mutable {
      // Empty strings are labels like any others and do not mean "keep the old text": both items
      // and the tooltip must end up empty.
      from_worker = desktop::apply_tray_locale(app, "", "", "");
      if (auto found = shell::tray_by_id(app, desktop::kTrayId)) {
        after_worker = menu_of(*found);
        tooltip_worker = found->tooltip();
      }
      // Comes after the snapshots, which need the tray while the application is still running.
      app.exit(0);
    });
    return {};
  });
  auto status = desktop_test::run_windowless(builder, "com.zelto.pavrin.traytest", worker);
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(*status, 0);

  EXPECT_EQ(missing_error, "系统托盘不可用");
  ASSERT_TRUE(built.has_value()) << built.error();
  EXPECT_EQ(defaults.ids, (std::vector<std::string>{"show", "quit"}));
  EXPECT_EQ(defaults.texts, (std::vector<std::string>{"显示主窗口", "退出程序"}));
  EXPECT_EQ(defaults.enabled, (std::vector<bool>{true, true}));
  EXPECT_EQ(default_tooltip, "Lurvik");
  EXPECT_EQ(title, std::nullopt);
  EXPECT_FALSE(left_click_menu);
  ASSERT_TRUE(icon_path.has_value());
  EXPECT_TRUE(icon_path->ends_with(".png")) << *icon_path;
  // The path was copied while the tray existed; the file is looked for only after the run has
  // ended.
  EXPECT_FALSE(std::filesystem::exists(*icon_path)) << "the icon file goes with the application";
  EXPECT_EQ(second_build_error, "标识为“main-tray”的托盘图标已经存在。");

  EXPECT_EQ(after_ui.ids, (std::vector<std::string>{"show", "quit"}));
  EXPECT_EQ(after_ui.texts, (std::vector<std::string>{"Show window", "Quit"}));
  EXPECT_EQ(tooltip_ui, "In English");

  ASSERT_TRUE(from_worker.has_value()) << from_worker.error();
  EXPECT_EQ(after_worker.ids, (std::vector<std::string>{"show", "quit"}));
  EXPECT_EQ(after_worker.texts, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(tooltip_worker, "");
}

}  // namespace
}  // namespace pavrin_lib
