// SIGINT, SIGTERM and SIGHUP become an exit request, so the exit event still runs on termination.
#pragma once

#include <glib.h>

#include <array>

namespace pavrin_lib::shell {

class ShellCore;

// Installed for the life of the running loop.
class ExitSignals {
 public:
  explicit ExitSignals(ShellCore& core);
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

 private:
  std::array<guint, 3> sources_{};
};

}  // namespace pavrin_lib::shell
