// Reading the outcome of an operation in one expression: its error text, or a marker for success.
#pragma once

#include <expected>
#include <string>

namespace pavrin_test {

inline constexpr const char* kSucceeded = "<succeeded>";

template <class T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result.has_value() ? std::string(kSucceeded) : result.error();
}

}  // namespace pavrin_test
