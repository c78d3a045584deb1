// Watches the desktop's client windows on an X connection and thread of its own and reports
// each run of changes once.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace pavrin_lib::shell {

class DesktopWatcher {
 public:
  // Called on the watcher's thread, once per run of changes, with how many X notifications the
  // run folded together.
  using Listener = std::function<void(std::uint64_t changes)>;

  // Opens its own connection to the display named by DISPLAY and starts the thread.
  static std::expected<std::unique_ptr<DesktopWatcher>, std::string> start(Listener listener);
  ~DesktopWatcher();
  DesktopWatcher(const DesktopWatcher&) = delete;
  DesktopWatcher& operator=(const DesktopWatcher&) = delete;

  // X errors about clients that were gone before a request about them arrived.
  std::uint64_t errors_dropped() const;

  class Impl;

 private:
  explicit DesktopWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pavrin_lib::shell
