// What a handler on the UI thread reported, in order, for the test's worker thread to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace pavrin_lib::desktop_test {

template <typename Report>
class Reports {
 public:
  void add(Report report) {
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(std::move(report));
    }
    changed_.notify_all();
  }
  // True once `count` reports have arrived; false after the wait ran out.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return seen_.size() >= count; });
  }
  std::vector<Report> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> seen_;
};

}  // namespace pavrin_lib::desktop_test
