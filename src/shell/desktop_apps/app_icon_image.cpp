// Renders icons with GdkPixbuf and the GTK icon theme and encodes them as PNG data URLs.
#include "shell/desktop_apps/app_icon_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

namespace {

// The page asks for row-sized icons; anything beyond this is a mistake, not a need.
constexpr std::uint32_t kLargestSize = 256;

// Encodes in memory and gives none when GdkPixbuf cannot write the PNG; no error location is
// passed because callers only tell an image from none.
std::optional<std::string> png_data_url(GdkPixbuf* pixbuf) {
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr)) return std::nullopt;
  GCharPtr png(buffer);
  // The length travels separately because PNG data contains zero bytes and cannot be measured as a
  // C string.
  GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(png.get()), length));
  return "data:image/png;base64," + std::string(encoded.get());
}

GObjectPtr<GdkPixbuf> fitted(GdkPixbuf* source, std::uint32_t size) {
  const int width = gdk_pixbuf_get_width(source);
  const int height = gdk_pixbuf_get_height(source);
  if (width == static_cast<int>(size) || height == static_cast<int>(size)) return retain(source);
  // The longer side sets the scale: 64 × 32 at size 16 gives 0.25, so the result is 16 × 8.
  const double scale = static_cast<double>(size) / std::max(width, height);
  // Adding 0.5 rounds to the nearest pixel, and the lower bound keeps very thin icons alive: 100 ×
  // 1 at size 16 would otherwise get height 0, which GdkPixbuf does not accept.
  const int out_width = std::max(1, static_cast<int>(width * scale + 0.5));
  const int out_height = std::max(1, static_cast<int>(height * scale + 0.5));
  return adopt(gdk_pixbuf_scale_simple(source, out_width, out_height, GDK_INTERP_HYPER));
}

}  // namespace

std::optional<std::string> argb_icon_data_url(std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint32_t> argb, std::uint32_t size) {
  // The product is widened first, as 65536 × 65536 would wrap to 0 in 32 bits. Too few pixels are
  // refused so that the loop below cannot read past the span; surplus ones are ignored.
  if (width == 0 || height == 0 || argb.size() < std::size_t{width} * height) return std::nullopt;
  size = std::clamp<std::uint32_t>(size, 1, kLargestSize);
  std::vector<guchar> rgba(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    const std::uint32_t pixel = argb[i];
    // GdkPixbuf wants the bytes in the order R, G, B, A: 0x80FF4020 becomes FF 40 20 80. Shifting
    // gives the same result on either byte order.
    rgba[i * 4 + 0] = static_cast<guchar>(pixel >> 16);
    rgba[i * 4 + 1] = static_cast<guchar>(pixel >> 8);
    rgba[i * 4 + 2] = static_cast<guchar>(pixel);
    rgba[i * 4 + 3] = static_cast<guchar>(pixel >> 24);
  }
  // The pixbuf borrows rgba without copying it, so the vector must outlive source, and scaled too,
  // since fitted may return the same pixbuf.
  auto source = adopt(gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                               static_cast<int>(height), static_cast<int>(width * 4), nullptr,
                                               nullptr));
  if (!source) return std::nullopt;
  auto scaled = fitted(source.get(), size);
  if (!scaled) return std::nullopt;
  return png_data_url(scaled.get());
}

std::optional<std::string> themed_icon_data_url(const std::string& icon, std::uint32_t size) {
  if (icon.empty()) return std::nullopt;
  size = std::clamp<std::uint32_t>(size, 1, kLargestSize);
  GError* raw_error = nullptr;
  auto gicon = adopt(g_icon_new_for_string(icon.c_str(), &raw_error));
  GErrorPtr error(raw_error);
  if (!gicon) return std::nullopt;
  // The theme is only lent by GTK, hence no adopt here.
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!theme) return std::nullopt;
  auto info = adopt(gtk_icon_theme_lookup_by_gicon(theme, gicon.get(), static_cast<int>(size),
                                                   GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!info) return std::nullopt;
  raw_error = nullptr;
  auto pixbuf = adopt(gtk_icon_info_load_icon(info.get(), &raw_error));
  GErrorPtr load_error(raw_error);
  if (!pixbuf) return std::nullopt;
  auto scaled = fitted(pixbuf.get(), size);
  if (!scaled) return std::nullopt;
  return png_data_url(scaled.get());
}

// Ties the signal connection to the cache's lifetime: the handler holds a plain pointer to the
// cache, so it must be disconnected before the cache goes. The reference keeps the theme alive
// until then.
struct ThemedIconImages::ThemeWatch {
  GObjectPtr<GtkIconTheme> theme;
  gulong handler = 0;
  ~ThemeWatch() {
    if (theme && handler) g_signal_handler_disconnect(theme.get(), handler);
  }
};

ThemedIconImages::ThemedIconImages() = default;
// Defined here because destroying watch_ needs the complete ThemeWatch type.
ThemedIconImages::~ThemedIconImages() = default;

std::optional<std::string> ThemedIconImages::data_url(const std::string& icon, std::uint32_t size) {
  if (!watch_) {
    // Watched from the first use on: the default theme exists only once GTK is up.
    watch_ = std::make_unique<ThemeWatch>();
    if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
      watch_->theme = retain(theme);
      watch_->handler = g_signal_connect(theme, "changed", G_CALLBACK(+[](GtkIconTheme*, gpointer self) {
                                           static_cast<ThemedIconImages*>(self)->drawn_.clear();
                                         }),
                                         this);
    }
  }
  const auto key = std::make_pair(icon, size);
  if (auto found = drawn_.find(key); found != drawn_.end()) return found->second;
  auto drawn = themed_icon_data_url(icon, size);
  // Failures are kept as well, so an icon the theme lacks is not looked up again until the theme
  // changes.
  drawn_.emplace(key, drawn);
  return drawn;
}

}  // namespace pavrin_lib::shell
