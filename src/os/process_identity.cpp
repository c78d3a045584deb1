// Process start times and the boot id, as the kernel reports them under /proc.
#include "os/process_identity.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace pavrin_lib::os {

namespace {

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::uint64_t> process_start_time(std::uint32_t process_id) {
  if (process_id == 0) return std::nullopt;
  auto stat = read_small_file("/proc/" + std::to_string(process_id) + "/stat");
  if (!stat) return std::nullopt;
  // The command name in field 2 may hold spaces and parentheses; the fields after its last ")" do not.
  const auto name_end = stat->rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat->substr(name_end + 1));
  std::string field;
  // Field 3 is the state; field 22 is the 20th after the name.
  for (int number = 3; number <= 22; ++number) {
    if (!(fields >> field)) return std::nullopt;
    if (number == 3 && (field == "Z" || field == "X" || field == "x")) return std::nullopt;
  }
  std::uint64_t start = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return start;
}

ProcessIdentity own_process_identity() {
  const auto pid = static_cast<std::uint32_t>(getpid());
  return ProcessIdentity{pid, process_start_time(pid).value_or(0)};
}

bool process_running(const ProcessIdentity& identity) {
  auto start = process_start_time(identity.process_id);
  return start && *start == identity.start_time;
}

std::string boot_id() {
  auto text = read_small_file("/proc/sys/kernel/random/boot_id");
  if (!text) return {};
  while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
  return *text;
}

}  // namespace pavrin_lib::os
