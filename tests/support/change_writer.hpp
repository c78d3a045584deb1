// The test programs' sibling pavrin-change-writer, driven one request line at a time.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/child_process.hpp"

namespace pavrin_test {

class ChangeWriter {
 public:
  // Starts it with its journal in base/folder and waits until it is ready; throws when it is not.
  ChangeWriter(const std::filesystem::path& base, const std::string& folder);
  ~ChangeWriter();
  ChangeWriter(const ChangeWriter&) = delete;
  ChangeWriter& operator=(const ChangeWriter&) = delete;

  // One request, its answer line.
  std::string ask(const std::string& request);
  void ok(const std::string& request);
  // The request with the stop point armed: true once the writer has stopped itself between its journal
  // write and the X request.
  bool stop_at_journal_write(const std::string& request);
  // The way a crash ends it: no exit pass, no clean-up of any kind.
  void kill_hard() { process_.signal_and_wait(SIGKILL); }
  // As a session's end or `kill` ends a program; returns the wait status.
  int terminate() { return process_.signal_and_wait(SIGTERM); }
  pid_t pid() const { return process_.pid(); }
  const std::string& journal() const { return journal_; }

 private:
  std::string line();

  ChildProcess process_;
  int out_ = -1;
  std::string buffer_;
  std::string journal_;
};

}  // namespace pavrin_test
