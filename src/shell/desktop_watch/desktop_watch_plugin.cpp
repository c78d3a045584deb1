// The desktop-watch plugin: the page's listeners and the watcher that wakes them.
#include "shell/desktop_watch/desktop_watch_plugin.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/invoke.hpp"
#include "shell/desktop_watch/desktop_watcher.hpp"

namespace pavrin_lib::shell {

namespace {

#ifdef PAVRIN_TESTING
constexpr bool kTesting = true;
#else
constexpr bool kTesting = false;
#endif

class DesktopWatchPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "desktop_watch"; }

  // Without an X display the program still starts; listening then reports why it cannot.
  std::expected<void, std::string> initialize(ShellHandle&) override {
    auto watcher = DesktopWatcher::start([this](std::uint64_t changes) { deliver(changes); });
    if (watcher) watcher_ = std::move(*watcher);
    else unavailable_ = watcher.error();
    return {};
  }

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
    if (!watcher_) return std::unexpected("无法监视桌面变化：" + unavailable_);
    std::lock_guard lock(mutex_);
    listeners_.push_back(*handler);
    return Json(nullptr);
  }

  // On the watcher's thread; Callback::call posts to the page, so nothing waits here.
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
  std::string unavailable_;
  // Last, so that its thread is stopped before the listeners it delivers to go away.
  std::unique_ptr<DesktopWatcher> watcher_;
};

}  // namespace

std::unique_ptr<Plugin> desktop_watch_plugin() { return std::make_unique<DesktopWatchPlugin>(); }

}  // namespace pavrin_lib::shell
