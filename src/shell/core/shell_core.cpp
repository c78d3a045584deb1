// The application's life on the UI loop: ready sequence, run events, exit sequence, facilities.
#include "shell/core/shell_core.hpp"
#include "shell/core/text_cat.hpp"

#include <algorithm>
#include <exception>

#include "shell/core/exit_signals.hpp"
#include "shell/core/fatal.hpp"
#include "shell/web/web_context.hpp"
#include "shell/web/web_window.hpp"

namespace pavrin_lib::shell {

namespace {

using Task = std::function<void()>;

// Runs the application on GLib's default main context. run() starts the loop and on_ready()
// creates the windows, calls the setup hook and delivers Ready; request_exit() later delivers the
// exit events, tears down windows and facilities and quits the loop. Other threads get in through
// post(), whose tasks run here one by one. The atomic phase decides whether tasks and exit
// requests are accepted, and separate mutexes guard the window and facility maps.
gboolean run_task(gpointer data) {
  // Nothing may be thrown past this function, since its caller is GLib's C code.
  try {
    (*static_cast<Task*>(data))();
  } catch (const std::exception& e) {
    fatal(cat("unexpected error in a task on the UI loop: ", e.what()));
  } catch (...) {
    fatal("unexpected error in a task on the UI loop");
  }
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

ShellCore::ShellCore(AppConfig config) : config_(std::move(config)) {}

ShellCore::~ShellCore() {
  // Left to member order, web_context_ would go before the windows, being declared after them.
  destroy_windows();
  web_context_.reset();
  if (loop_) g_main_loop_unref(loop_);
}

// Always queued, never run inline: a task must not re-enter the code that posted it.
bool ShellCore::post(Task task) {
  // True means queued, not run. Before run() the phase is Built, so tasks are accepted and wait
  // for the loop.
  if (phase_.load() == Phase::Ended) return false;
  GSource* source = g_idle_source_new();
  // Idle sources default to a priority below GTK's redrawing; this keeps a busy window from
  // holding tasks back.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  // The source owns the task: delete_task runs when the source is destroyed, whether or not the
  // task ran.
  g_source_set_callback(source, run_task, new Task(std::move(task)), delete_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

bool ShellCore::post_after(std::chrono::milliseconds delay, Task task) {
  if (phase_.load() == Phase::Ended) return false;
  // A negative delay counts as 0; cast directly, -5 would become 4294967291 ms, about 49 days.
  GSource* source = g_timeout_source_new(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0)));
  g_source_set_callback(source, run_task, new Task(std::move(task)), delete_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

std::shared_ptr<void> ShellCore::facility(std::type_index type, std::shared_ptr<void> (*make)()) {
  {
    std::lock_guard lock(facilities_mutex_);
    if (auto it = facilities_.find(type); it != facilities_.end()) return it->second;
  }
  // Made outside the lock so that a facility may use other facilities while it is constructed.
  std::shared_ptr<void> fresh = make();
  std::lock_guard lock(facilities_mutex_);
  // Two threads may both have made one. The first stored wins and both get it; the spare is
  // destroyed after the lock is released.
  return facilities_.try_emplace(type, std::move(fresh)).first->second;
}

void ShellCore::destroy_facilities() {
  std::unordered_map<std::type_index, std::shared_ptr<void>> doomed;
  {
    std::lock_guard lock(facilities_mutex_);
    // Swapped out so that destructors run without the mutex, which a facility asking for another
    // would lock again.
    doomed.swap(facilities_);
  }
}

bool ShellCore::has_window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  return windows_.find(label) != windows_.end();
}

std::vector<std::string> ShellCore::window_labels() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

WebWindow* ShellCore::window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  // The pointer is used after the lock is released, so it holds only until window_destroyed()
  // removes the window.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

WebContext& ShellCore::web_context() {
  if (!web_context_) web_context_ = std::make_unique<WebContext>(*this);
  return *web_context_;
}

int ShellCore::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  loop_ = g_main_loop_new(nullptr, FALSE);
  // Set before the signals are installed, because request_exit() ignores anything outside Running.
  phase_.store(Phase::Running);
  ExitSignals signals(*this);
  // Queued so that it runs inside the loop, where a quit takes effect. High priority (-100) puts
  // it ahead of tasks posted during the build (0).
  g_idle_add_full(
      G_PRIORITY_HIGH,
      +[](gpointer data) -> gboolean {
        static_cast<ShellCore*>(data)->on_ready();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_main_loop_run(loop_);
  phase_.store(Phase::Ended);
  return exit_status_;
}

void ShellCore::on_ready() {
  if (exiting_) return;
  for (const WindowConfig& window_config : config_.windows) {
    if (!window_config.create) continue;
    auto created = WebWindow::create(*this, window_config);
    if (!created) fatal("Failed to setup app: " + created.error());
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(window_config.label, std::move(*created));
  }
  // Showing happens after registration so that early window events find their window.
  for (const WindowConfig& window_config : config_.windows) {
    // Finds nothing for a configuration with create off, which is skipped.
    if (WebWindow* w = window(window_config.label)) w->present_initially();
  }
  // Runs once the windows exist, so the hook can look them up, and before Ready is delivered.
  if (setup_hook) {
    ShellHandle app = handle();
    std::expected<void, std::string> result;
    try {
      result = setup_hook(app);
    } catch (const std::exception& e) {
      result = std::unexpected(std::string(e.what()));
    }
    if (!result) fatal("Failed to setup app: " + result.error());
  }
  deliver(RunEvent{RunEventKind::Ready, std::nullopt});
}

void ShellCore::deliver(const RunEvent& event) {
  ShellHandle app = handle();
  try {
    for (auto& plugin : plugins) plugin->on_event(app, event);
    if (run_handler_) run_handler_(app, event);
  } catch (const std::exception& e) {
    fatal(cat("unexpected error while handling a run event: ", e.what()));
  }
}

void ShellCore::request_exit(int code) {
  // The first request wins: after exit(3), a SIGTERM asking for 0 changes nothing.
  if (phase_.load() != Phase::Running || exiting_) return;
  exiting_ = true;
  exit_status_ = code;
  // Both events go out while windows and facilities still exist, so handlers can use them one last
  // time.
  deliver(RunEvent{RunEventKind::ExitRequested, code});
  deliver(RunEvent{RunEventKind::Exit, code});
  destroy_windows();
  destroy_facilities();
  g_main_loop_quit(loop_);
}

void ShellCore::destroy_windows() {
  // Walks a copy of the labels, since windows leave the map meanwhile, and looks each one up
  // again.
  for (const std::string& label : window_labels()) {
    if (WebWindow* w = window(label)) w->destroy();  // window_destroyed() removes it
  }
}

bool ShellCore::deliver_window_event(std::string_view label, WindowEventKind kind) {
  Window window(weak_from_this(), std::string(label));
  WindowEvent event(kind);
  try {
    // All listeners share one event, so a later one cannot undo an earlier prevent_close().
    for (auto& listener : window_listeners) listener(window, event);
  } catch (const std::exception& e) {
    fatal(cat("unexpected error in a window-event listener: ", e.what()));
  }
  return event.close_prevented();
}

void ShellCore::window_destroyed(std::string_view label) {
  // Sent before the removal, so listeners can still find the window by its label.
  deliver_window_event(label, WindowEventKind::Destroyed);
  events_.forget_window(label);
  std::unique_ptr<WebWindow> gone;
  bool none_left = false;
  {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    if (it != windows_.end()) {
      gone = std::move(it->second);
      windows_.erase(it);
    }
    none_left = windows_.empty();
  }
  gone.reset();
  // The last window closing ends the application, unless the exit is already under way.
  if (none_left && !exiting_ && phase_.load() == Phase::Running) {
    // Posted so that the window's teardown finishes first. A hidden window is still in the map and
    // keeps the application running.
    if (auto self = weak_from_this().lock()) post([self] { self->request_exit(0); });
  }
}

}  // namespace pavrin_lib::shell
