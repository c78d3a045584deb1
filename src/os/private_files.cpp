// Private folder checks, exclusive temporary files and rename-into-place, in plain POSIX.
#include "os/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "os/system_reason.hpp"

namespace pavrin_lib::os {

namespace {

// `what` names the step and opens the quotation of the path.
std::string failure(std::string_view what, const std::string& path) {
  // Reads errno, so a caller must get here before any other call can change it. The closing
  // quotation mark of the path is added here.
  return std::string(what) + path + "”：" + system_reason(errno) + "。";
}

std::string not_ours(const std::string& path) { return "“" + path + "”不是本程序自己的文件夹。"; }

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  // write may take only part of the data: of 10 bytes with 4 accepted, the next round sends the
  // remaining 6. A call interrupted by a signal before it wrote anything is repeated.
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// An unset variable and an empty one both fail here, so the callers go on to their next choice.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string runtime_base_directory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); absolute(runtime)) return runtime;
  if (const char* temporary = std::getenv("TMPDIR"); absolute(temporary)) return temporary;
  return "/tmp";
}

std::optional<std::string> state_base_directory() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); absolute(state)) return state;
  if (const char* home = std::getenv("HOME"); absolute(home)) return std::string(home) + "/.local/state";
  return std::nullopt;
}

bool make_folders(const std::string& path) {
  // Searching from index 1 skips the leading slash: "/a/b" gives "/a" first, then, with no slash
  // left, the whole "/a/b", and the loop ends.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    // EEXIST is accepted even for something that is not a folder; the next mkdir or the final
    // S_ISDIR check then makes the answer false.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::expected<UniqueFd, std::string> open_private_directory(const std::string& base, const std::string& folder) {
  const std::string path = base + "/" + folder;
  if (!plain_name(folder)) return std::unexpected(not_ours(path));
  UniqueFd parent(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return std::unexpected(failure("无法打开文件夹“", base));
  if (mkdirat(parent.get(), folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(failure("无法创建文件夹“", path));
  }
  // Opened relative to the parent's descriptor and then checked through its own, so the folder
  // that passes the checks is the very one handed back, even if the path changes meanwhile.
  UniqueFd directory(openat(parent.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory) {
    // A link or a plain file under this name is answered as a folder that is not ours, not as a
    // system error.
    if (errno == ELOOP || errno == ENOTDIR) return std::unexpected(not_ours(path));
    return std::unexpected(failure("无法打开文件夹“", path));
  }
  struct stat info {};
  if (fstat(directory.get(), &info) != 0) return std::unexpected(failure("无法检查文件夹“", path));
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return std::unexpected(not_ours(path));
  // Ours but opened up by someone with our rights: close it again.
  if ((info.st_mode & 077) != 0 && fchmod(directory.get(), 0700) != 0) {
    return std::unexpected(failure("无法修改文件夹权限“", path));
  }
  return directory;
}

std::optional<std::string> read_private_file(const std::string& base, const std::string& folder, std::string_view name,
                                             std::size_t limit) {
  if (!plain_name(folder) || !plain_name(name)) return std::nullopt;
  const std::string folder_path = base + "/" + folder;
  // Unlike open_private_directory, this neither creates the folder nor narrows its mode; a missing
  // one gives none.
  UniqueFd directory(open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!directory || fstat(directory.get(), &info) != 0 || info.st_uid != geteuid()) return std::nullopt;
  // O_NONBLOCK keeps a FIFO under this name from holding up the open; the S_ISREG check below then
  // turns it away.
  UniqueFd file(openat(directory.get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      static_cast<std::size_t>(info.st_size) > limit) {
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  while (true) {
    ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    // It may have grown since fstat.
    if (text.size() > limit) return std::nullopt;
  }
}

bool directory_removed(int directory) {
  struct stat info {};
  // A removed folder stays open through its descriptor but has a link count of 0. A failing fstat
  // counts as removed too.
  return fstat(directory, &info) != 0 || info.st_nlink == 0;
}

std::expected<void, std::string> replace_file(int directory, const std::string& shown_path, std::string_view name,
                                              std::span<const std::uint8_t> bytes) {
  if (!plain_name(name)) return std::unexpected("“" + std::string(name) + "”不是不含路径的文件名。");
  static std::atomic<unsigned> serial{0};
  const std::string final_name(name);
  std::string temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    // The process id separates processes and the serial separates calls, those of other threads
    // included: "place" in process 4242 first tries ".place.4242.0.tmp". If that name is already
    // taken, EEXIST leads to the next serial, for 16 attempts at most.
    temporary = "." + final_name + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp";
    file.reset(openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file && errno != EEXIST) return std::unexpected(failure("无法在文件夹中创建文件“", shown_path));
  }
  if (!file) return std::unexpected(failure("无法在文件夹中创建文件“", shown_path));
  if (!write_all(file.get(), bytes)) {
    // The text is built before unlinkat, which could overwrite errno.
    std::string text = failure("无法写入文件“", shown_path + "/" + temporary);
    unlinkat(directory, temporary.c_str(), 0);
    return std::unexpected(text);
  }
  file.reset();
  // rename() replaces whatever has the final name, a link included, without following it.
  if (renameat(directory, temporary.c_str(), directory, final_name.c_str()) != 0) {
    std::string text = failure("无法写入文件“", shown_path + "/" + final_name);
    unlinkat(directory, temporary.c_str(), 0);
    return std::unexpected(text);
  }
  return {};
}

}  // namespace pavrin_lib::os
