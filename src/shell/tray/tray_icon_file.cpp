// Writing the tray icon's PNG safely: private directory checks, exclusive temporary file, rename.
#include "shell/tray/tray_icon_file.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pavrin_lib::shell {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string failure(std::string_view what, const std::string& path) {
  return "Cannot " + std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Opens base/folder as a directory of ours, creating it when missing.
std::expected<int, std::string> open_private_directory(const std::string& base, const std::string& folder) {
  const std::string path = base + "/" + folder;
  Fd parent(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return std::unexpected(failure("open the directory", base));
  if (mkdirat(parent.get(), folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(failure("create the directory", path));
  }
  int fd = openat(parent.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return std::unexpected("\"" + path + "\" is not a directory of ours");
    return std::unexpected(failure("open the directory", path));
  }
  Fd directory(fd);
  struct stat info {};
  if (fstat(directory.get(), &info) != 0) return std::unexpected(failure("inspect the directory", path));
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return std::unexpected("\"" + path + "\" is not a directory of ours");
  }
  // Ours but opened up by someone with our rights: close it again.
  if ((info.st_mode & 077) != 0 && fchmod(directory.get(), 0700) != 0) {
    return std::unexpected(failure("restrict the directory", path));
  }
  return directory.release();
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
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

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return std::unexpected(std::string("The icon's RGBA data does not match its width and height"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                               image.height, image.width * 4, nullptr, nullptr);
  if (!pixbuf) return std::unexpected(std::string("The icon cannot be turned into a picture"));
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string text = "The icon cannot be written as PNG: " + std::string(error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return std::unexpected(text);
  }
  std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

std::string tray_icon_base_directory() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  return g_get_tmp_dir();
}

std::expected<std::string, std::string> write_tray_icon_file(const std::string& base, std::string_view folder,
                                                             std::string_view file_name,
                                                             std::span<const std::uint8_t> bytes) {
  if (!plain_name(folder) || !plain_name(file_name)) {
    return std::unexpected(std::string("Tray icon file names must be plain names"));
  }
  const std::string folder_name(folder);
  const std::string final_name(file_name);
  auto opened = open_private_directory(base, folder_name);
  if (!opened) return std::unexpected(opened.error());
  Fd directory(*opened);
  const std::string directory_path = base + "/" + folder_name;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = "." + final_name + "." + std::to_string(getpid()) + "." + std::to_string(g_random_int()) + ".tmp";
    fd = openat(directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return std::unexpected(failure("create a file in", directory_path));
  }
  if (fd < 0) return std::unexpected(failure("create a file in", directory_path));
  Fd file(fd);
  if (!write_all(file.get(), bytes)) {
    std::string text = failure("write", directory_path + "/" + temporary);
    unlinkat(directory.get(), temporary.c_str(), 0);
    return std::unexpected(text);
  }
  // rename() replaces whatever has the final name, a link included, without following it.
  if (renameat(directory.get(), temporary.c_str(), directory.get(), final_name.c_str()) != 0) {
    std::string text = failure("rename the icon file to", directory_path + "/" + final_name);
    unlinkat(directory.get(), temporary.c_str(), 0);
    return std::unexpected(text);
  }
  return directory_path + "/" + final_name;
}

void remove_tray_icon_file(const std::string& path) { unlink(path.c_str()); }

}  // namespace pavrin_lib::shell
