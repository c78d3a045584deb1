// The shell's private application object: assembly parts, windows, facilities and the loop.
#pragma once

#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "shell/core/shell_handle.hpp"
#include "shell/core/builder.hpp"
#include "shell/bridge/event_bus.hpp"

namespace pavrin_lib::shell {

class WebWindow;
class WebContext;

class ShellCore : public std::enable_shared_from_this<ShellCore> {
 public:
  explicit ShellCore(AppConfig config);
  ~ShellCore();
  ShellCore(const ShellCore&) = delete;
  ShellCore& operator=(const ShellCore&) = delete;

  // Filled by the builder before the application runs; read-only afterwards.
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::vector<OperationGroup> operation_groups;  // the built-in groups, then the plugins'
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  CommandHandler command_handler;
  SetupHook setup_hook;
  std::vector<WindowEventListener> window_listeners;

  const AppConfig& config() const { return config_; }
  ShellHandle handle() { return ShellHandle(weak_from_this()); }

  // Any thread.
  bool post(std::function<void()> task);
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task);
  bool loop_gone() const { return phase_.load() == Phase::Ended; }
  bool accepts_exit_request() const { return phase_.load() == Phase::Running; }
  std::shared_ptr<void> facility(std::type_index type, std::shared_ptr<void> (*make)());
  bool has_window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  EventBus& events() { return events_; }

  // UI thread only.
  int run(RunEventHandler handler);
  void request_exit(int code);
  WebWindow* window(std::string_view label);
  WebContext& web_context();
  // Delivers a window event to the listeners; true when one of them kept the window open.
  bool deliver_window_event(std::string_view label, WindowEventKind kind);
  void window_destroyed(std::string_view label);

 private:
  enum class Phase { Built, Running, Ended };

  void on_ready();
  void deliver(const RunEvent& event);
  void destroy_windows();
  void destroy_facilities();

  AppConfig config_;
  std::atomic<Phase> phase_{Phase::Built};
  bool exiting_ = false;
  int exit_status_ = 0;
  GMainLoop* loop_ = nullptr;
  RunEventHandler run_handler_;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;

  std::mutex facilities_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> facilities_;

  std::unique_ptr<WebContext> web_context_;
  EventBus events_;
};

}  // namespace pavrin_lib::shell
