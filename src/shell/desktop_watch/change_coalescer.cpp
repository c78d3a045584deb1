// The quiet-spell and longest-wait rule of ChangeCoalescer.
#include "shell/desktop_watch/change_coalescer.hpp"

#include <algorithm>
#include <utility>

namespace pavrin_lib::shell {

void ChangeCoalescer::note(Clock::time_point now) {
  if (waiting_ == 0) first_ = now;
  last_ = now;
  ++waiting_;
}

std::optional<ChangeCoalescer::Clock::time_point> ChangeCoalescer::due() const {
  if (waiting_ == 0) return std::nullopt;
  // With limits of 50 and 100 ms and changes at 0, 40 and 80 ms, the quiet spell would end at 130
  // ms, so 100 ms wins.
  return std::min(last_ + quiet_, first_ + max_wait_);
}

std::uint64_t ChangeCoalescer::take_if_due(Clock::time_point now) {
  auto when = due();
  if (!when || now < *when) return 0;
  // A zero count makes the next note restart first_.
  return std::exchange(waiting_, 0);
}

}  // namespace pavrin_lib::shell
