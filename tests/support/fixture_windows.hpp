// Real client windows owned by a separate process (pavrin-fixture-window), for end-to-end tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace pavrin_test {

// The pavrin-fixture-window program built next to the running test program.
std::string fixture_window_program();

class FixtureWindows {
 public:
  // Starts pavrin-fixture-window with these arguments (see its usage) and waits, with a deadline, for
  // the ids it prints. Throws std::runtime_error when it fails or is too slow.
  explicit FixtureWindows(const std::vector<std::string>& arguments,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Upper-case hexadecimal window ids, in the order the windows were described.
  const std::vector<std::string>& ids() const noexcept { return ids_; }

  // Ends the program the way its users do (end of its input); its windows and programs go with it.
  // Returns its wait status.
  int close();

 private:
  ChildProcess process_;
  std::vector<std::string> ids_;
};

}  // namespace pavrin_test
