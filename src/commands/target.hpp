// The first steps of every command that names a window: read its id, open the command's
// window-control session, and make sure the window is one the program may touch.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "shell/bridge/command.hpp"
#include "state/ignored_iconify.hpp"

namespace pavrin_lib::commands {

inline constexpr std::string_view kRootWindowText = "这是桌面的根窗口，不能对它进行操作。";
inline constexpr std::string_view kOwnWindowText = "这是本程序自己的窗口，不能对它进行操作。";

struct Target {
  platform::WindowId window;
  std::unique_ptr<platform::WindowControl> control;
};

// Whether a window that no longer exists ends the command before it starts. Restores answer from the
// registry instead, which knows what a closed window still owes.
enum class IfClosed { Refuse, Continue };

// A bad id is answered before any session is opened; the root window and the program's own windows
// are refused before anything is changed.
std::expected<Target, std::string> window_target(const std::string& id_text, IfClosed if_closed);
// The same for a command whose only argument is "id": the argument is read first.
std::expected<Target, std::string> window_target(const shell::Args& args, IfClosed if_closed);

inline constexpr std::string_view kNoHidingText =
    "当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。";
inline constexpr std::string_view kNoAboveText =
    "当前窗口管理器没有声明支持 _NET_WM_STATE_ABOVE（窗口置顶），无法设置窗口置顶。";

inline constexpr std::string_view kIconifyIgnoredText = "窗口管理器没有执行隐藏请求，窗口仍然显示在屏幕上。";

// Refuses with kNoHidingText / kNoAboveText when the window manager does not announce the state, and
// with kIconifyIgnoredText when it announced hiding but was seen to ignore it.
std::expected<void, std::string> refuse_without_hiding(platform::WindowControl& control,
                                                       const state::IgnoredIconify& ignored);
std::expected<void, std::string> refuse_without_above(platform::WindowControl& control);

// After an iconify request that left windows on screen: the window manager is remembered as ignoring
// such requests unless it only refused windows it does not let the user minimise. Answers the refusal.
std::string iconify_ignored(platform::WindowControl& control, state::IgnoredIconify& ignored,
                            const std::vector<platform::WindowId>& still_shown);

// A failure of a request on a window that has meanwhile closed is told as the closed-window sentence,
// not as the protocol error it caused.
std::string failure_on(const Target& target, std::string failure);

}  // namespace pavrin_lib::commands
