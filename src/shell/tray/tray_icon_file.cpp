// The tray icon's PNG, written by the private-file rules that every file of ours follows.
#include "shell/tray/tray_icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include "os/private_files.hpp"

namespace pavrin_lib::shell {

// The pixel count is checked first, since the pixbuf is told the size and reads the data on trust.
// The PNG is built in a GLib buffer and copied into the vector, so the caller has nothing to free.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  // Both sides are widened before multiplying, so a large image cannot overflow int. A 2 by 2
  // image needs exactly 16 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return std::unexpected(std::string("图标的 RGBA 数据与它的宽和高不符。"));
  }
  // The pixbuf borrows the pixels without copying them, so the image must outlive it. Rows are
  // packed, width * 4 bytes apart.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                               image.height, image.width * 4, nullptr, nullptr);
  if (!pixbuf) return std::unexpected(std::string("这个图标无法转换成图片。"));
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    // The encoder's own reason is in the toolkit's language; the likely cause is a missing PNG saver.
    if (error) g_error_free(error);
    return std::unexpected(std::string("图标无法保存为 PNG。"));
  }
  std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

std::string tray_icon_base_directory() { return os::runtime_base_directory(); }

std::expected<std::string, std::string> write_tray_icon_file(const std::string& base, std::string_view folder,
                                                             std::string_view file_name,
                                                             std::span<const std::uint8_t> bytes) {
  // Both names are joined into a path below, so they are checked before the disk is touched.
  if (!os::plain_name(folder) || !os::plain_name(file_name)) {
    return std::unexpected(std::string("托盘图标文件名必须是不含路径的名字。"));
  }
  const std::string folder_name(folder);
  auto directory = os::open_private_directory(base, folder_name);
  if (!directory) return std::unexpected(directory.error());
  const std::string directory_path = base + "/" + folder_name;
  auto written = os::replace_file(directory->get(), directory_path, file_name, bytes);
  if (!written) return std::unexpected(written.error());
  // For base "/tmp", folder "icons" and file "a.png" this is "/tmp/icons/a.png".
  return directory_path + "/" + std::string(file_name);
}

// A symbolic link at this path would itself be removed, not its target.
void remove_tray_icon_file(const std::string& path) { unlink(path.c_str()); }

}  // namespace pavrin_lib::shell
