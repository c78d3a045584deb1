// The global-shortcut plugin's operations, including the two the page may not call, on a real X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "desktop/page_shortcuts.hpp"
#include "shell/bridge/command.hpp"
#include "shell/core/shell_core.hpp"

namespace pavrin_lib {
namespace {

using shell::Json;

// Runs the plugin's row for the operation, whatever its grant, as the bridge runs a granted one;
// nullopt when the plugin has no handler of that name.
std::optional<shell::CommandResult> serve(shell::ShellCore& core, shell::Plugin& plugin, std::string_view operation,
                                          const shell::Args& args) {
  auto rows = plugin.operations();
  auto row = std::ranges::find(rows, operation, &shell::Operation::name);
  if (row == rows.end() || !row->handler) return std::nullopt;
  shell::CallContext call{core, core.handle(), "main", operation};
  return row->handler(call, args);
}

class GlobalShortcutPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = desktop::global_shortcut_facility();
    ASSERT_TRUE(plugin_->initialize(app_).has_value());
  }

  shell::CommandResult call(std::string_view operation, Json args) {
    // The page made function 7 for this call; any other id names nothing.
    shell::Args parsed(std::move(args), sink_, {7});
    auto answer = serve(*core_, *plugin_, operation, parsed);
    EXPECT_TRUE(answer.has_value()) << operation << " is not served";
    return answer ? *answer : shell::CommandResult(std::unexpected(std::string("not served")));
  }

  static Json handler() { return Json{{"__pavrin_callback", 7u}}; }

  std::shared_ptr<shell::ShellCore> core_ = std::make_shared<shell::ShellCore>(shell::AppConfig{});
  shell::ShellHandle app_ = core_->handle();
  std::shared_ptr<const shell::Callback::Sink> sink_ =
      std::make_shared<const shell::Callback::Sink>([](std::uint64_t, const Json&) {});
  std::unique_ptr<shell::Plugin> plugin_;
};

// The recorder's hold is on the caller's own window; letting go is always answered, held or not.
TEST_F(GlobalShortcutPlugin, HoldingTheKeyboardNeedsTheCallersWindow) {
  EXPECT_EQ(call("hold_keyboard", Json::object()), shell::CommandResult(std::unexpected(std::string("找不到窗口。"))));
  EXPECT_EQ(call("release_keyboard", Json::object()), Json(nullptr));
}

TEST_F(GlobalShortcutPlugin, IsRegisteredAndUnregisterAllFollowTheTable) {
  EXPECT_EQ(plugin_->name(), "global_shortcut");
  EXPECT_EQ(call("is_registered", {{"shortcut", "ctrl+shift+KeyK"}}), Json(false));
  ASSERT_EQ(call("register", {{"shortcuts", {"ctrl+shift+KeyK", "super+F2"}}, {"handler", handler()}}), Json(nullptr));
  // Any spelling of the same combination is the same shortcut.
  EXPECT_EQ(call("is_registered", {{"shortcut", "Shift+Control+k"}}), Json(true));
  EXPECT_EQ(call("is_registered", {{"shortcut", "super+F2"}}), Json(true));
  EXPECT_EQ(call("is_registered", {{"shortcut", "ctrl+KeyK"}}), Json(false));
  EXPECT_EQ(call("unregister_all", Json::object()), Json(nullptr));
  EXPECT_EQ(call("is_registered", {{"shortcut", "ctrl+shift+KeyK"}}), Json(false));
  // Released on the server too: registering again succeeds.
  EXPECT_EQ(call("register", {{"shortcuts", {"ctrl+shift+KeyK"}}, {"handler", handler()}}), Json(nullptr));
  EXPECT_EQ(call("unregister_all", Json::object()), Json(nullptr));
}

TEST_F(GlobalShortcutPlugin, ArgumentsAreChecked) {
  auto no_handler = call("register", {{"shortcuts", {"ctrl+KeyA"}}});
  EXPECT_FALSE(no_handler.has_value());
  auto not_a_list = call("register", {{"shortcuts", "ctrl+KeyA"}, {"handler", handler()}});
  EXPECT_FALSE(not_a_list.has_value());
  auto bad_text = call("is_registered", {{"shortcut", "ctrl+"}});
  ASSERT_FALSE(bad_text.has_value());
  EXPECT_EQ(bad_text.error(), "快捷键“ctrl+”无效：两个“+”号之间是空的。");
  auto duplicate = call("register", {{"shortcuts", {"alt+KeyA", "Alt+a"}}, {"handler", handler()}});
  ASSERT_FALSE(duplicate.has_value());
  // The same combination written twice: nothing was registered yet, so it is not "already registered".
  EXPECT_EQ(duplicate.error(), "快捷键“alt+KeyA”在这次注册中列出了两次。");
  EXPECT_EQ(call("is_registered", {{"shortcut", "alt+KeyA"}}), Json(false));
  // A handler id the page never made, and a modifier written twice, are refused and grab nothing.
  auto forged = call("register", {{"shortcuts", {"alt+KeyB"}}, {"handler", {{"__pavrin_callback", 8u}}}});
  ASSERT_FALSE(forged.has_value());
  EXPECT_EQ(forged.error(), "参数“handler”应为函数，实际是对象。");
  EXPECT_EQ(call("is_registered", {{"shortcut", "alt+KeyB"}}), Json(false));
  auto twice = call("register", {{"shortcuts", {"ctrl+Control+KeyA"}}, {"handler", handler()}});
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error(), "快捷键“ctrl+Control+KeyA”无效：修饰键“Control”重复出现。");
  EXPECT_EQ(call("is_registered", {{"shortcut", "ctrl+KeyA"}}), Json(false));
  EXPECT_FALSE(serve(*core_, *plugin_, "no_such_operation", shell::Args(Json::object(), sink_)).has_value());
}

TEST(GlobalShortcutPluginWithoutDisplay, StartsAndExplainsWhyRegisteringFails) {
  std::string display = std::getenv("DISPLAY");
  setenv("DISPLAY", ":pavrin-no-such-display", 1);
  auto plugin = desktop::global_shortcut_facility();
  auto core = std::make_shared<shell::ShellCore>(shell::AppConfig{});
  shell::ShellHandle app = core->handle();
  EXPECT_TRUE(plugin->initialize(app).has_value());
  setenv("DISPLAY", display.c_str(), 1);
  auto sink = std::make_shared<const shell::Callback::Sink>([](std::uint64_t, const Json&) {});
  auto answer = serve(*core, *plugin, "register",
                      shell::Args(Json{{"shortcuts", {"ctrl+KeyA"}}, {"handler", {{"__pavrin_callback", 1u}}}}, sink, {1}));
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error(),
            "全局快捷键不可用：无法连接 X 显示服务器“:pavrin-no-such-display”。");
}

}  // namespace
}  // namespace pavrin_lib
