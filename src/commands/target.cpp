// Reads a window id, opens the command's own window-control session and refuses windows that are not
// others'.
#include "commands/target.hpp"

#include <unistd.h>

#include <algorithm>

namespace pavrin_lib::commands {

// The id is parsed first, then one session serves every check here and moves into the returned
// Target. The command sends its own requests through that same session, and a refusal on the way
// closes it.
std::expected<Target, std::string> window_target(const std::string& id_text, IfClosed if_closed) {
  auto window = platform::parse_window_id(id_text);
  if (!window) return std::unexpected(window.error());
  auto control = platform::open_window_control();
  if (!control) return std::unexpected(control.error());
  if ((*control)->is_root_window(*window)) return std::unexpected(std::string(kRootWindowText));

  // The program's windows (its main window included) carry its process id, as every GTK window does.
  if ((*control)->window_process_id(*window) == static_cast<std::uint32_t>(getpid())) {
    return std::unexpected(std::string(kOwnWindowText));
  }
  // With IfClosed::Continue a closed window passes, so restore_window_opacity can still look up
  // its saved entry. With Refuse the answer holds only for this moment: the window may close
  // before the next request, which is where failure_on comes in.
  if (if_closed == IfClosed::Refuse && !(*control)->window_exists(*window)) {
    return std::unexpected(std::string(platform::kSelectedWindowClosedText));
  }
  return Target{*window, std::move(*control)};
}

std::expected<Target, std::string> window_target(const shell::Args& args, IfClosed if_closed) {
  auto id_text = args.string("id");
  if (!id_text) return std::unexpected(id_text.error());
  return window_target(*id_text, if_closed);
}

namespace {

// The caller gets an error in two cases: the query itself failed, which passes on its own message,
// or it succeeded and answered no, which gives the refusal text.
std::expected<void, std::string> refuse_unless_supported(platform::WindowControl& control,
                                                         platform::WindowManagerFeature feature,
                                                         std::string_view refusal) {
  auto supported = control.window_manager_supports(feature);
  if (!supported) return std::unexpected(supported.error());
  if (!*supported) return std::unexpected(std::string(refusal));
  return {};
}

}  // namespace

std::expected<void, std::string> refuse_without_hiding(platform::WindowControl& control,
                                                       const state::IgnoredIconify& ignored) {
  if (auto announced = refuse_unless_supported(control, platform::WindowManagerFeature::Hiding, kNoHidingText);
      !announced) {
    return announced;
  }
  // Asking again would only keep the user waiting for what will not happen.
  if (ignored.remembered(control.window_manager_check_window())) {
    return std::unexpected(std::string(kIconifyIgnoredText));
  }
  return {};
}

std::string iconify_ignored(platform::WindowControl& control, state::IgnoredIconify& ignored,
                            const std::vector<platform::WindowId>& still_shown) {
  // One window that may be iconified is enough: if two stay on screen and only one of them may,
  // the window manager is remembered, and refuse_without_hiding then turns down later hides at
  // once. An empty list records nothing.
  if (std::ranges::any_of(still_shown, [&](auto window) { return control.window_may_iconify(window); })) {
    ignored.remember(control.window_manager_check_window());
  }
  // The text is the same whether or not anything was remembered. hide_program_windows drops it
  // when at least one window was hidden.
  return std::string(kIconifyIgnoredText);
}

std::expected<void, std::string> refuse_without_above(platform::WindowControl& control) {
  return refuse_unless_supported(control, platform::WindowManagerFeature::Above, kNoAboveText);
}

// Existence is asked after the failure, so a window that closed since window_target is noticed.
// This needs the session still inside the target, so a caller must not move control out first.
std::string failure_on(const Target& target, std::string failure) {
  if (!target.control->window_exists(target.window)) return std::string(platform::kSelectedWindowClosedText);
  return failure;
}

}  // namespace pavrin_lib::commands
