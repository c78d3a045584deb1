// The "image" group: RGBA images from pixels, encoded bytes or an image file, and their data.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include "shell/builtins/builtins.hpp"
#include "shell/core/gobject_ptr.hpp"
#include "shell/builtins/image_data.hpp"
#include "shell/builtins/page_resources.hpp"
#include "shell/builtins/path_text.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

// Brings pictures from three sources into one form, tightly packed 8-bit RGBA, and stores them as
// page resources that later calls name by id. Raw pixels are checked against their stated size,
// while encoded bytes and files are decoded by GdkPixbuf and pass through image_of. All three end
// in issue, which either hands on the error or registers the image. Sizes are checked before large
// buffers are reserved for the pixels.
constexpr std::string_view kGroup = "image";

// A JSON array of integers from 0 to 255.
std::expected<std::vector<std::uint8_t>, std::string> byte_array(const Args& args, std::string_view key) {
  auto value = args.value(key);
  if (!value) return std::unexpected(value.error());
  auto wrong = [&] { return cat("参数“", shown_input(key), "”应为 0 到 255 之间的整数组成的数组。"); };
  if (!value->is_array()) return std::unexpected(wrong());
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value->size());
  for (const Json& item : *value) {
    // Fractional types are refused even when whole, so 1.0 fails where 1 passes.
    if (!item.is_number_unsigned() && !item.is_number_integer()) return std::unexpected(wrong());
    // Unsigned values from 2^63 up turn negative here, so the range check below still refuses
    // them.
    auto n = item.get<std::int64_t>();
    if (n < 0 || n > 255) return std::unexpected(wrong());
    bytes.push_back(static_cast<std::uint8_t>(n));
  }
  return bytes;
}

// Straight RGBA rows without padding, whatever channels and row stride the picture has.
std::expected<Image, std::string> image_of(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  // Bounds the reservation below: at the limit, 8192 × 8192 × 4 is 268435456 bytes.
  if (auto ok = check_image_dimensions(width, height); !ok) return std::unexpected(ok.error());
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  // The copy loop reads one byte per sample and three or four samples per pixel, so any other
  // layout would be misread.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
    return std::unexpected(std::string("不支持这种图片像素格式。"));
  }
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  Image image{width, height, {}};
  image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows may end in padding, so each start is computed from the stride: with 3 RGB pixels and a
    // stride of 12, row 2 starts at byte 24, not 18.
    const guint8* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
      // A picture without an alpha channel becomes fully opaque.
      image.rgba.insert(image.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guint8{255}});
    }
  }
  return image;
}

// Refuses oversized pictures from their header, before their pixels are decoded.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer too_big) {
  // True means the size is within limits. The signal has no return value, so a refusal travels
  // back to decode through the flag.
  if (check_image_dimensions(width, height)) return;
  *static_cast<bool*>(too_big) = true;
  gdk_pixbuf_loader_set_size(loader, 1, 1);
}

std::expected<Image, std::string> decode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return std::unexpected(std::string("图片数据是空的。"));
  auto loader = adopt(gdk_pixbuf_loader_new());
  bool too_big = false;
  // Connected before the first write, because the signal fires while data is being written.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &too_big);
  GError* raw = nullptr;
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw);
  GErrorPtr write_error(raw);
  // write_error now owns any first error. GLib expects a null pointer for the next call, and
  // keeping the old one could also free it twice.
  raw = nullptr;
  // Closed in any case: a loader must not be finalised open.
  bool closed = gdk_pixbuf_loader_close(loader.get(), &raw);
  GErrorPtr close_error(raw);
  // Tested before the other outcomes: loading may succeed at the reduced size, and the page would
  // then get a 1 × 1 image instead of an error.
  if (too_big) {
    return std::unexpected(cat("图片的宽和高必须在 1 到 ", kMaxImageSide, " 像素之间。"));
  }
  // The decoder's own reason is in the toolkit's language, and says little more.
  if (!written || !closed) return std::unexpected(std::string("这些数据不是图片。"));
  // The loader owns this pixbuf, so image_of must copy the pixels before the loader is released on
  // return.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return std::unexpected(std::string("这些数据不是图片。"));
  return image_of(pixbuf);
}

// The file is only ever read as a picture: a regular file, size checked from its header first.
std::expected<Image, std::string> load_file(const std::string& path) {
  // A relative path would depend on the process's working directory.
  if (!path_is_absolute(path)) return std::unexpected(cat("图片路径必须是绝对路径，实际是“", shown_input(path), "”。"));
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is accepted. Directories, devices and
  // pipes are refused before GdkPixbuf opens them.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(cat("“", shown_input(path), "”不是可读取的图片文件。"));
  }
  int width = 0, height = 0;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) {
    return std::unexpected(cat("“", shown_input(path), "”不是图片文件。"));
  }
  // Must precede the full load below, which allocates memory for the decoded pixels.
  if (auto ok = check_image_dimensions(width, height); !ok) return std::unexpected(ok.error());
  GError* raw = nullptr;
  auto pixbuf = adopt(gdk_pixbuf_new_from_file(path.c_str(), &raw));
  GErrorPtr error(raw);
  if (!pixbuf) return std::unexpected(cat("“", shown_input(path), "”无法作为图片读取。"));
  return image_of(pixbuf.get());
}

// Takes the result unopened so that callers can pass a decoding failure straight through.
CommandResult issue(CallContext& call, std::expected<Image, std::string> image) {
  if (!image) return std::unexpected(image.error());
  auto shared = std::make_shared<Image>(std::move(*image));
  return Json(page_resources(call).add(ResourceKind::Image, std::move(shared)));
}

// The id is looked up as ResourceKind::Image and the image comes back const, so rgba and size only
// read it.
std::expected<std::shared_ptr<const Image>, std::string> image_argument(CallContext& call, const Args& args) {
  auto id = resource_id(args);
  if (!id) return std::unexpected(id.error());
  return page_resources(call).get<const Image>(*id, ResourceKind::Image);
}

CommandResult create(CallContext& call, const Args& args) {
  auto rgba = byte_array(args, "rgba");
  if (!rgba) return std::unexpected(rgba.error());
  auto width = args.i64("width");
  if (!width) return std::unexpected(width.error());
  auto height = args.i64("height");
  if (!height) return std::unexpected(height.error());
  // Needed before the casts below: it caps both sides at 8192, so narrowing to int loses nothing.
  // A 2 × 3 image must bring exactly 24 bytes.
  if (auto ok = check_rgba_size(*width, *height, rgba->size()); !ok) return std::unexpected(ok.error());
  return issue(call, Image{static_cast<int>(*width), static_cast<int>(*height), std::move(*rgba)});
}

CommandResult from_bytes(CallContext& call, const Args& args) {
  auto bytes = byte_array(args, "bytes");
  if (!bytes) return std::unexpected(bytes.error());
  return issue(call, decode(*bytes));
}

CommandResult from_path(CallContext& call, const Args& args) {
  auto path = args.string("path");
  if (!path) return std::unexpected(path.error());
  return issue(call, load_file(*path));
}

CommandResult rgba(CallContext& call, const Args& args) {
  auto image = image_argument(call, args);
  if (!image) return std::unexpected(image.error());
  // Written as a JSON array with one number per byte, the form that "new" accepts: a 2 × 2 image
  // gives 16 numbers.
  return Json((*image)->rgba);
}

CommandResult size(CallContext& call, const Args& args) {
  auto image = image_argument(call, args);
  if (!image) return std::unexpected(image.error());
  return Json{{"width", (*image)->width}, {"height", (*image)->height}};
}

const Operation kOperations[] = {
    {"new", true, create},
    {"from_bytes", true, from_bytes},
    {"from_path", true, from_path},
    {"rgba", true, rgba},
    {"size", true, size},
};

}  // namespace

// The group only views kOperations, which has static storage, so the span stays valid after the
// return.
OperationGroup image_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
