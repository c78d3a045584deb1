// When runs of desktop changes are told: after a quiet spell, or at the latest after the longest wait.
#include "shell/desktop_watch/change_coalescer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pavrin_lib::shell {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeCoalescer::Clock;

struct ChangeRun {
  std::string name;
  std::vector<int> changes_at_ms;  // in order
  int end_ms;                      // the clock is stepped 1 ms at a time up to here
  // (time of each event, changes it folded)
  std::vector<std::pair<int, std::uint64_t>> events;
};

TEST(DesktopChangeCoalescer, TellsEachRunOnceAfterAQuietSpellOrTheLongestWait) {
  const ChangeRun runs[] = {
      {"nothing changed", {}, 500, {}},
      {"one change waits for the quiet spell", {10}, 500, {{60, 1}}},
      {"a burst inside the quiet spell is one event", {0, 5, 10, 30}, 500, {{80, 4}}},
      {"two runs apart are two events", {0, 200}, 500, {{50, 1}, {250, 1}}},
      // A change every 20 ms never leaves a quiet spell, so the longest wait cuts the stream.
      {"a steady stream is cut at the longest wait",
       {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200},
       500,
       {{100, 5}, {200, 5}, {250, 1}}},
      {"a change on the due moment waits for the next event", {0, 50}, 500, {{50, 1}, {100, 1}}},
  };
  for (const ChangeRun& run : runs) {
    SCOPED_TRACE(run.name);
    ChangeCoalescer coalescer(50ms, 100ms);
    const Clock::time_point start{};
    std::vector<std::pair<int, std::uint64_t>> events;
    std::size_t next = 0;
    for (int ms = 0; ms <= run.end_ms; ++ms) {
      const Clock::time_point now = start + std::chrono::milliseconds(ms);
      if (std::uint64_t folded = coalescer.take_if_due(now)) events.emplace_back(ms, folded);
      while (next < run.changes_at_ms.size() && run.changes_at_ms[next] == ms) {
        coalescer.note(now);
        ++next;
      }
    }
    EXPECT_EQ(events, run.events);
    EXPECT_FALSE(coalescer.due().has_value());
  }
}

TEST(DesktopChangeCoalescer, NamesTheMomentTheWaitingChangesAreDue) {
  ChangeCoalescer coalescer(50ms, 100ms);
  const Clock::time_point start{};
  EXPECT_FALSE(coalescer.due().has_value());
  coalescer.note(start);
  EXPECT_EQ(coalescer.due(), start + 50ms);
  coalescer.note(start + 40ms);
  EXPECT_EQ(coalescer.due(), start + 90ms);
  coalescer.note(start + 80ms);
  EXPECT_EQ(coalescer.due(), start + 100ms);
  EXPECT_EQ(coalescer.take_if_due(start + 99ms), 0u);
  EXPECT_EQ(coalescer.take_if_due(start + 100ms), 3u);
}

}  // namespace
}  // namespace pavrin_lib::shell
