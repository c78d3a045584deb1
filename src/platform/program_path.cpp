// Reads /proc/{pid}/exe; any failure (gone, forbidden, pid 0) leaves the path empty.
#include "platform/program_path.hpp"

#include <filesystem>
#include <system_error>

#include "platform/text.hpp"

namespace pavrin_lib::platform {

std::string read_program_path(std::uint32_t process_id) {
  if (process_id == 0) return {};
  std::error_code error;
  const std::filesystem::path target =
      std::filesystem::read_symlink("/proc/" + std::to_string(process_id) + "/exe", error);
  if (error) return {};
  return decode_utf8_lossy(target.native());
}

}  // namespace pavrin_lib::platform
