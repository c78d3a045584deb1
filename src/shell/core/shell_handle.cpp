// The application handle and window requests: thin, thread-safe fronts to the private core.
#include "shell/core/shell_handle.hpp"

#include <cstdlib>

#include "shell/core/shell_core.hpp"
#include "shell/core/fatal.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

// Lets callbacks and other threads reach the core without keeping it alive. Each call locks a weak
// pointer first; if the core is gone it returns an error, an empty result or false, aborts where a
// reference or object must be returned, or, for exit(), ends the process. Window actions and exit
// requests travel as posted tasks, while lookups read the core directly on the calling thread.
constexpr std::string_view kLoopGoneText = "the application's event loop has ended";

std::expected<void, std::string> request(const std::weak_ptr<ShellCore>& weak, const std::string& label,
                                         void (WebWindow::*action)()) {
  auto core = weak.lock();
  if (!core) return std::unexpected(std::string(kLoopGoneText));
  // Captures the weak pointer, so a queued task does not prolong the core's life. The label is
  // looked up when the task runs; if the window has closed by then, nothing happens, though the
  // caller was told of success.
  bool posted = core->post([weak, label, action] {
    auto alive = weak.lock();
    if (!alive) return;
    if (WebWindow* window = alive->window(label)) (window->*action)();
  });
  if (!posted) return std::unexpected(std::string(kLoopGoneText));
  return {};
}

}  // namespace

std::expected<void, std::string> Window::show() const { return request(core_, label_, &WebWindow::show); }
std::expected<void, std::string> Window::hide() const { return request(core_, label_, &WebWindow::hide); }
std::expected<void, std::string> Window::minimize() const { return request(core_, label_, &WebWindow::minimize); }
std::expected<void, std::string> Window::minimize_if_hidden() const {
  return request(core_, label_, &WebWindow::minimize_if_hidden);
}
std::expected<void, std::string> Window::unminimize() const { return request(core_, label_, &WebWindow::unminimize); }
std::expected<void, std::string> Window::set_focus() const { return request(core_, label_, &WebWindow::focus); }

std::optional<WindowPlace> Window::place() const {
  auto core = core_.lock();
  if (!core) return std::nullopt;
  // Uses the window on the calling thread without posting, hence the UI thread rule.
  WebWindow* window = core->window(label_);
  return window ? window->place() : std::nullopt;
}

ShellHandle Window::app() const { return ShellHandle(core_); }

std::optional<Window> ShellHandle::get_window(std::string_view label) const {
  auto core = core_.lock();
  if (!core || !core->has_window(label)) return std::nullopt;
  // The window may close right after this check; the returned object holds just its label, not the
  // window.
  return Window(core_, std::string(label));
}

void* ShellHandle::state_by_type(std::type_index type) const {
  auto core = core_.lock();
  if (!core) return nullptr;
  // Read without a lock, which works because states no longer changes once the application is
  // built. The pointer is borrowed from the core.
  auto it = core->states.find(type);
  return it == core->states.end() ? nullptr : it->second.get();
}

std::shared_ptr<void> ShellHandle::facility_by_type(std::type_index type, std::shared_ptr<void> (*make)()) const {
  auto core = core_.lock();
  if (!core) fatal("a facility was requested after the application was gone");
  return core->facility(type, make);
}

void ShellHandle::exit(int code) const {
  auto core = core_.lock();
  // While the loop runs, this returns to the caller at once and the exit follows later. Otherwise
  // the call does not return, and no exit events are delivered.
  if (core && core->accepts_exit_request()) {
    std::weak_ptr<ShellCore> weak = core_;
    if (core->post([weak, code] {
          if (auto alive = weak.lock()) alive->request_exit(code);
        })) {
      return;
    }
  }
  // No loop to deliver the request to (not started yet, or already over): end here.
  std::exit(code);
}

bool ShellHandle::post(std::function<void()> task) const {
  auto core = core_.lock();
  return core && core->post(std::move(task));
}

bool ShellHandle::post_after(std::chrono::milliseconds delay, std::function<void()> task) const {
  auto core = core_.lock();
  return core && core->post_after(delay, std::move(task));
}

const AppConfig& ShellHandle::config() const {
  auto core = core_.lock();
  if (!core) fatal("the application configuration was read after the application was gone");
  // Refers into the core, so it must not be kept beyond the application's life.
  return core->config();
}

}  // namespace pavrin_lib::shell
