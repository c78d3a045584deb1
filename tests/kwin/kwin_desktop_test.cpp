// The KWin desktop fixture against KWin itself: every kind of client comes up and is listed as KWin
// sees it, and a closed window is seen gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kwin_desktop.hpp"

namespace pavrin_test {
namespace {

struct ClientCase {
  KWinClient client;
  std::string caption;
  std::string executable;  // what /proc says the window's process runs
  bool x11;
};

const auto kClients = std::to_array<ClientCase>({
    {KWinClient::GtkWayland, "pavrin gtk 窗口", "pavrin-wayland-window", false},
    {KWinClient::QtWayland, "pavrin qt window", "qmlscene", false},
    {KWinClient::WestonTerminal, "pavrin weston terminal", "weston-terminal", false},
    {KWinClient::XtermOnXWayland, "pavrin xterm", "xterm", true},
});

std::string executable_of(std::uint32_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

TEST(KWinDesktop, EveryKindOfClientIsListedAsKWinSeesIt) {
  KWinDesktop desktop;
  EXPECT_NE(std::getenv("DISPLAY"), nullptr);
  EXPECT_STREQ(std::getenv("XDG_SESSION_TYPE"), "wayland");
  std::vector<KWinWindow> started;
  for (const auto& c : kClients) {
    SCOPED_TRACE(c.caption);
    const KWinWindow window = desktop.start_client(c.client, c.caption);
    EXPECT_EQ(window.caption, c.caption);
    EXPECT_EQ(window.x11, c.x11);
    EXPECT_TRUE(window.normal);
    EXPECT_FALSE(window.minimized);
    EXPECT_NE(window.pid, 0u);
    EXPECT_EQ(executable_of(window.pid), c.executable);
    EXPECT_FALSE(window.uuid.empty());
    started.push_back(window);
  }
  // The GTK window's app id is its desktop file name to KWin.
  EXPECT_EQ(started.front().desktop_file, "org.pavrin.test.WaylandWindow");

  const auto listed = desktop.windows();
  for (const auto& window : started) {
    SCOPED_TRACE(window.caption);
    const auto found = std::ranges::find(listed, window.uuid, &KWinWindow::uuid);
    ASSERT_NE(found, listed.end());
    EXPECT_EQ(found->caption, window.caption);
    EXPECT_EQ(found->pid, window.pid);
    EXPECT_EQ(found->x11, window.x11);
  }
  const auto by_caption = desktop.window_by_caption(kClients.back().caption);
  ASSERT_TRUE(by_caption.has_value());
  EXPECT_EQ(by_caption->uuid, started.back().uuid);
  EXPECT_FALSE(desktop.window_by_caption("pavrin no such window").has_value());
}

TEST(KWinDesktop, AClosedWindowIsSeenGone) {
  KWinDesktop desktop;
  const KWinWindow staying = desktop.start_client(KWinClient::GtkWayland, "pavrin staying");
  const KWinWindow closing = desktop.start_client(KWinClient::XtermOnXWayland, "pavrin closing");
  // A window that stays is not reported gone: the wait runs out.
  EXPECT_THROW(desktop.await_gone(staying.caption, std::chrono::milliseconds(500)), std::runtime_error);
  ASSERT_EQ(kill(static_cast<pid_t>(closing.pid), SIGTERM), 0);
  desktop.await_gone(closing.caption);
  EXPECT_FALSE(desktop.window_by_caption(closing.caption).has_value());
  const auto still = desktop.window_by_caption(staying.caption);
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->uuid, staying.uuid);
}

}  // namespace
}  // namespace pavrin_test
