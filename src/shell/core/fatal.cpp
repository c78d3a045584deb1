// Writes a fatal message to standard error and aborts without any clean-up.
#include "shell/core/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace pavrin_lib::shell {

void fatal(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace pavrin_lib::shell
