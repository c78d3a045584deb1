// When a run of desktop changes is told to the page: after a quiet spell, or at the latest a
// fixed time after the first untold change, so that churn gives one event per interval.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace pavrin_lib::shell {

// A page re-lists at most this often; a lone change reaches it after the quiet spell.
inline constexpr std::chrono::milliseconds kQuietSpell{50};
inline constexpr std::chrono::milliseconds kLongestWait{100};

class ChangeCoalescer {
 public:
  using Clock = std::chrono::steady_clock;

  // No change arrives within `quiet` after the last one: tell it. Changes keep coming: tell them
  // `max_wait` after the first, so a steady stream cannot hold the page back for ever.
  ChangeCoalescer(Clock::duration quiet, Clock::duration max_wait) : quiet_(quiet), max_wait_(max_wait) {}

  void note(Clock::time_point now);

  // When the changes noted so far are due; nothing when none is waiting.
  std::optional<Clock::time_point> due() const;

  // The number of changes folded into one event when they are due at `now` (and forgets them);
  // zero otherwise.
  std::uint64_t take_if_due(Clock::time_point now);

 private:
  Clock::duration quiet_;
  Clock::duration max_wait_;
  std::uint64_t waiting_ = 0;
  Clock::time_point first_{};
  Clock::time_point last_{};
};

}  // namespace pavrin_lib::shell
