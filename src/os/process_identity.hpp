// Telling one process from a later one that got the same id, and one boot of the machine from the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pavrin_lib::os {

struct ProcessIdentity {
  std::uint32_t process_id = 0;
  std::uint64_t start_time = 0;  // clock ticks after boot, field 22 of /proc/{pid}/stat

  bool operator==(const ProcessIdentity&) const = default;
};

// Field 22 of /proc/{pid}/stat; none when the process is gone, is a zombie, or the file cannot be read.
std::optional<std::uint64_t> process_start_time(std::uint32_t process_id);

ProcessIdentity own_process_identity();

// The same process still runs: the id exists, is not a zombie, and started at the same tick.
bool process_running(const ProcessIdentity& identity);

// /proc/sys/kernel/random/boot_id; empty when it cannot be read.
std::string boot_id();

}  // namespace pavrin_lib::os
