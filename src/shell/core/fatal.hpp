// The one way the shell reports a broken invariant or a failed start: a message, then abort.
#pragma once

#include <string_view>

namespace pavrin_lib::shell {

[[noreturn]] void fatal(std::string_view message);

}  // namespace pavrin_lib::shell
