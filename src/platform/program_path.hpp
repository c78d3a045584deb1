// Where a process's executable lives, as the kernel reports it.
#pragma once

#include <cstdint>
#include <string>

namespace pavrin_lib::platform {

// Target of /proc/{pid}/exe decoded as lossy UTF-8; empty when it cannot be read or pid is 0.
std::string read_program_path(std::uint32_t process_id);

}  // namespace pavrin_lib::platform
