// The desktop-watch plugin: the page's listeners and the watcher that wakes them.
#include "shell/desktop_watch/desktop_watch_plugin.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/invoke.hpp"
#include "shell/desktop_watch/desktop_watcher.hpp"
#include "shell/desktop_watch/reported_changes.hpp"

namespace pavrin_lib::shell {

namespace {

#ifdef PAVRIN_TESTING
constexpr bool kTesting = true;
#else
constexpr bool kTesting = false;
#endif

class DesktopWatchPlugin final : public Plugin {
 public:
  explicit DesktopWatchPlugin(ChangeSource reported) : reported_source_(std::move(reported)) {}

  std::string_view name() const override { return "desktop_watch"; }

  std::span<const Operation> operations() const override { return operations_; }

 private:
  CommandResult statistics(const Args&) {
    return Json{{"events_sent", events_sent_.load()},
                {"commands_run", program_commands_run()},
                {"x_errors_dropped", watcher_ ? watcher_->errors_dropped() : 0}};
  }

  CommandResult listen(const Args& args) {
    auto handler = args.callback("handler");
    if (!handler) return std::unexpected(handler.error());
    if (auto started = start_watching(); !started) return std::unexpected("无法监视桌面变化：" + started.error());
    std::lock_guard lock(mutex_);
    listeners_.push_back(*handler);
    return Json(nullptr);
  }

  // At the first listener: the compositor's own reports where it gives them (the window-control
  // backend is chosen only once the application is built), the X server's notifications otherwise.
  // Without either the program still runs; listening then reports why it cannot.
  std::expected<void, std::string> start_watching() {
    if (reported_ || watcher_) return {};
    reported_ = ReportedChanges::start(reported_source_, [this](std::uint64_t changes) { deliver(changes); });
    if (reported_) return {};
    auto watcher = DesktopWatcher::start([this](std::uint64_t changes) { deliver(changes); });
    if (!watcher) return std::unexpected(watcher.error());
    watcher_ = std::move(*watcher);
    return {};
  }

  // On the watcher's thread or the main loop; Callback::call posts to the page, so nothing waits here.
  void deliver(std::uint64_t changes) {
    std::vector<Callback> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = listeners_;
    }
    if (listeners.empty()) return;
    events_sent_.fetch_add(1);
    for (const Callback& listener : listeners) listener.call(Json{{"changes", changes}});
  }

  template <CommandResult (DesktopWatchPlugin::*operation)(const Args&)>
  OperationHandler serve() {
    return [this](CallContext&, const Args& args) { return (this->*operation)(args); };
  }

  // Statistics are answered in testing builds only.
  const std::vector<Operation> operations_{
      {"listen", true, serve<&DesktopWatchPlugin::listen>()},
      {"statistics", true, kTesting ? serve<&DesktopWatchPlugin::statistics>() : nullptr},
  };
  std::mutex mutex_;
  std::vector<Callback> listeners_;
  std::atomic<std::uint64_t> events_sent_{0};
  ChangeSource reported_source_;
  // Last, so that they stop before the listeners they deliver to go away.
  std::unique_ptr<ReportedChanges> reported_;
  std::unique_ptr<DesktopWatcher> watcher_;
};

}  // namespace

std::unique_ptr<Plugin> desktop_watch_plugin(ChangeSource reported) {
  return std::make_unique<DesktopWatchPlugin>(std::move(reported));
}

}  // namespace pavrin_lib::shell
