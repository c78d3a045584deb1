// Reads a window id, opens the command's own X connection and refuses windows that are not others'.
#include "commands/target.hpp"

#include <unistd.h>

#include <algorithm>

#include "platform/desktop_facts.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::commands {

std::expected<Target, std::string> window_target(const std::string& id_text, IfClosed if_closed) {
  auto window = platform::parse_window_id(id_text);
  if (!window) return std::unexpected(window.error());
  auto conn = platform::open_x11_connection();
  if (!conn) return std::unexpected(conn.error());
  if (*window == conn->root()) return std::unexpected(std::string(kRootWindowText));

  // The program's windows (its main window included) carry its process id, as every GTK window does.
  auto pids = platform::read_property_u32_list(*conn, *window, conn->atoms().net_wm_pid, platform::kAtomCardinal);
  if (pids && !pids->empty() && pids->front() == static_cast<std::uint32_t>(getpid())) {
    return std::unexpected(std::string(kOwnWindowText));
  }
  if (if_closed == IfClosed::Refuse && !platform::window_exists(*conn, *window)) {
    return std::unexpected(std::string(platform::kSelectedWindowClosedText));
  }
  return Target{*window, std::move(*conn)};
}

std::expected<Target, std::string> window_target(const shell::Args& args, IfClosed if_closed) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  return window_target(*id_text, if_closed);
}

namespace {

std::expected<void, std::string> refuse_unless_supported(const platform::X11Connection& conn, std::string_view hint,
                                                         std::string_view refusal) {
  auto supported = platform::window_manager_supports(conn, hint);
  if (!supported) return std::unexpected(supported.error());
  if (!*supported) return std::unexpected(std::string(refusal));
  return {};
}

}  // namespace

std::expected<void, std::string> refuse_without_hiding(const platform::X11Connection& conn,
                                                       const platform::IgnoredIconify& ignored) {
  if (auto announced = refuse_unless_supported(conn, "_NET_WM_STATE_HIDDEN", kNoHidingText); !announced) return announced;
  // Asking again would only keep the user waiting for what will not happen.
  if (ignored.remembered(platform::window_manager_check_window(conn))) {
    return std::unexpected(std::string(kIconifyIgnoredText));
  }
  return {};
}

std::string iconify_ignored(const platform::X11Connection& conn, platform::IgnoredIconify& ignored,
                            const std::vector<platform::WindowId>& still_shown) {
  if (std::ranges::any_of(still_shown, [&](auto window) { return platform::window_may_iconify(conn, window); })) {
    ignored.remember(platform::window_manager_check_window(conn));
  }
  return std::string(kIconifyIgnoredText);
}

std::expected<void, std::string> refuse_without_above(const platform::X11Connection& conn) {
  return refuse_unless_supported(conn, "_NET_WM_STATE_ABOVE", kNoAboveText);
}

std::string failure_on(const Target& target, std::string failure) {
  if (!platform::window_exists(target.conn, target.window)) return std::string(platform::kSelectedWindowClosedText);
  return failure;
}

}  // namespace pavrin_lib::commands
