// Desktop changes that a compositor reports itself (KWin), folded into runs on the main loop as
// the X watcher folds its notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pavrin_lib::shell {

// A source of changes: it calls `changed` once per change, from any thread, for as long as the
// handle it answers lives; an empty handle when it reports nothing here.
using ChangeSource = std::function<std::shared_ptr<void>(std::function<void()> changed)>;

class ReportedChanges {
 public:
  // Called on the main loop, once per run of changes, with how many the run folded.
  using Listener = std::function<void(std::uint64_t changes)>;

  // None when the source reports nothing here.
  static std::unique_ptr<ReportedChanges> start(const ChangeSource& source, Listener listener);
  ~ReportedChanges();
  ReportedChanges(const ReportedChanges&) = delete;
  ReportedChanges& operator=(const ReportedChanges&) = delete;

  class Impl;

 private:
  explicit ReportedChanges(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace pavrin_lib::shell
