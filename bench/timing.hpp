// Stopwatch and medians for the benchmarks: every figure is a median of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pavrin_bench {

using Clock = std::chrono::steady_clock;

// Seconds, as a double, so ratios and JSON need no unit juggling.
template <class Work>
double seconds_taken(Work&& work) {
  const auto start = Clock::now();
  std::forward<Work>(work)();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  if (values.empty()) throw std::logic_error("median of nothing");
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace pavrin_bench
