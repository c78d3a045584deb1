// The application handle that callbacks receive: windows by label, shared state, exit, posting.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::shell {

class ShellCore;  // the shell's private side
class ShellHandle;

enum class RunEventKind { Ready, ExitRequested, Exit, Other };

struct RunEvent {
  RunEventKind kind = RunEventKind::Other;
  std::optional<int> exit_code;  // for ExitRequested and Exit
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused, Moved, Resized, Other };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Keeps the window open; only meaningful for CloseRequested.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

// A window of the application, found by label. Requests are posted to the UI loop and return
// at once, so they may be made from any thread; an error means the request could not be posted.
class Window {
 public:
  Window(std::weak_ptr<ShellCore> core, std::string label) : core_(std::move(core)), label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  // The application the window belongs to.
  ShellHandle app() const;

  std::expected<void, std::string> show() const;
  std::expected<void, std::string> hide() const;
  // Iconifies: the window stays in the task bar or window list, unlike a hidden one.
  std::expected<void, std::string> minimize() const;
  // A hidden window comes back iconified, into the task bar without covering anything; a window
  // that is shown or minimised already stays as it is.
  std::expected<void, std::string> minimize_if_hidden() const;
  std::expected<void, std::string> unminimize() const;
  std::expected<void, std::string> set_focus() const;
  // Read at once, so on the UI thread only: where the window is, while it is shown in its normal
  // state; none while it is hidden, minimised, maximised or full screen, whose places are not the
  // user's own.
  std::optional<WindowPlace> place() const;

 private:
  std::weak_ptr<ShellCore> core_;
  std::string label_;
};

class ShellHandle {
 public:
  explicit ShellHandle(std::weak_ptr<ShellCore> core) : core_(std::move(core)) {}

  // A window that exists and hosts a page view of the same label.
  std::optional<Window> get_window(std::string_view label) const;

  // The value registered for T, or nullptr when none was.
  template <class T>
  T* try_state() const {
    return static_cast<T*>(state_by_type(std::type_index(typeid(T))));
  }

  // A facility's own object, created on first use and destroyed when the application ends.
  template <class T>
  std::shared_ptr<T> facility() const {
    return std::static_pointer_cast<T>(
        facility_by_type(std::type_index(typeid(T)), [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }));
  }

  // Asks the loop to exit with this status; safe from any thread.
  void exit(int code) const;

  // Runs the task on the UI thread; safe from any thread. Returns false when the loop is gone.
  bool post(std::function<void()> task) const;
  // The same, once the delay is over.
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) const;

  const AppConfig& config() const;
  std::shared_ptr<ShellCore> core() const { return core_.lock(); }

 private:
  void* state_by_type(std::type_index type) const;
  std::shared_ptr<void> facility_by_type(std::type_index type, std::shared_ptr<void> (*make)()) const;

  std::weak_ptr<ShellCore> core_;
};

}  // namespace pavrin_lib::shell
