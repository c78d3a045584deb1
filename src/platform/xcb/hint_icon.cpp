// Reads the pixmaps WM_HINTS names as a window's icon (xcalc and xeyes publish only these).
#include "platform/xcb/hint_icon.hpp"

#include "platform/xcb/xcb_requests.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Icon pixmaps are small; one beyond this is no icon, and its image would strain the request length.
constexpr std::uint16_t kLargestHintIconSide = 512;

struct Geometry {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t depth = 0;
};

// The pixels are described by a span into the reply's own memory, so the reply is kept beside them
// and must live as long as they are used.
struct Image {
  XcbPointer<xcb_get_image_reply_t> reply;
  PixmapImage pixels;
};

// Collects the answer to a request sent earlier. Empty and oversized pixmaps are refused here,
// before any image is requested, and this holds for the picture and the mask alike.
std::optional<Geometry> geometry_reply(const X11Connection& conn, xcb_get_geometry_cookie_t cookie) {
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(conn.link(), cookie, &raw_error));
  XcbPointer<xcb_generic_error_t> error(raw_error);  // a pixmap freed by now is no icon
  if (!reply || reply->width == 0 || reply->height == 0) return std::nullopt;
  if (reply->width > kLargestHintIconSide || reply->height > kLargestHintIconSide) return std::nullopt;
  return Geometry{reply->width, reply->height, reply->depth};
}

// Only sends the request; image_reply collects it. The area comes from the geometry just read,
// because the server refuses one reaching outside the pixmap. The last argument selects all bit
// planes.
xcb_get_image_cookie_t request_image(const X11Connection& conn, std::uint32_t pixmap, const Geometry& geometry) {
  return xcb_get_image(conn.link(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry.width, geometry.height,
                       ~std::uint32_t{0});
}

// Depth counts the meaningful bits of a pixel, not its storage: depth 24 is commonly stored in 32
// bits. The server lists the pairing in its setup data, and a depth missing there cannot be
// decoded.
std::optional<std::uint8_t> bits_per_pixel(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == depth) return formats.data->bits_per_pixel;
  }
  return std::nullopt;
}

std::optional<Image> image_reply(const X11Connection& conn, xcb_get_image_cookie_t cookie, const Geometry& geometry) {
  xcb_generic_error_t* raw_error = nullptr;
  XcbPointer<xcb_get_image_reply_t> reply(xcb_get_image_reply(conn.link(), cookie, &raw_error));
  XcbPointer<xcb_generic_error_t> error(raw_error);
  if (!reply) return std::nullopt;
  auto bits = bits_per_pixel(xcb_get_setup(conn.link()), geometry.depth);
  if (!bits) return std::nullopt;
  const auto* data = xcb_get_image_data(reply.get());
  const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
  // Length is what the server actually sent, not a figure worked out from width and height. The
  // span points into the reply, which moves into the Image on the next line.
  PixmapImage pixels{geometry.width, geometry.height, geometry.depth, *bits, std::span(data, length)};
  return Image{std::move(reply), pixels};
}

// These two classes divide a pixel into red, green and blue parts by masks; in the other classes a
// pixel is an index into a colour map or a grey level.
bool true_colour(const xcb_visualtype_t& visual) {
  return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR || visual._class == XCB_VISUAL_CLASS_DIRECT_COLOR;
}

// The layout of the connection, and the colour masks of the screen's visual for the depth: its root
// visual when the depths agree, else the first true-colour visual of that depth.
std::optional<PixelFormat> pixel_format(const X11Connection& conn, std::uint8_t depth) {
  // The setup data arrived when the connection was made and belongs to it, so this costs no round
  // trip and must not be freed.
  const xcb_setup_t* setup = xcb_get_setup(conn.link());
  PixelFormat format;
  format.msb_first_bytes = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  format.msb_first_bits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST;
  format.bitmap_unit = setup->bitmap_format_scanline_unit;
  // A one-bit pixmap has no colour channels, so it needs the byte and bit order but no visual.
  if (depth == 1) return format;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
    const xcb_screen_t& screen = *screens.data;
    // A display can have several screens, and the masks must come from the one this connection's
    // root belongs to.
    if (screen.root != conn.root()) continue;
    const xcb_visualtype_t* chosen = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0; xcb_depth_next(&depths)) {
      if (depths.data->depth != depth) continue;
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
        if (!true_colour(*visuals.data)) continue;
        // The first fitting visual is a fallback that the root visual replaces whenever it turns
        // up. Once the root visual is chosen, later ones cannot displace it, as chosen is no
        // longer null.
        if (visuals.data->visual_id == screen.root_visual || chosen == nullptr) chosen = visuals.data;
      }
    }
    if (chosen == nullptr) return std::nullopt;
    format.red_mask = chosen->red_mask;
    format.green_mask = chosen->green_mask;
    format.blue_mask = chosen->blue_mask;
    return format;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WindowIcon> read_hint_icon(const X11Connection& conn, const IconHints& hints) {
  // Both geometry requests go out before either reply is awaited, which is what makes them share
  // one round trip. Reading the first reply before sending the second would add another.
  const auto pixmap_cookie = xcb_get_geometry(conn.link(), hints.pixmap);
  std::optional<xcb_get_geometry_cookie_t> mask_cookie;
  if (hints.mask != 0) mask_cookie = xcb_get_geometry(conn.link(), hints.mask);
  auto geometry = geometry_reply(conn, pixmap_cookie);
  // A mask that is gone or not one bit deep leaves the picture unmasked.
  std::optional<Geometry> mask_geometry = mask_cookie ? geometry_reply(conn, *mask_cookie) : std::nullopt;
  if (mask_geometry && mask_geometry->depth != 1) mask_geometry.reset();
  // Checked only after the mask's reply has been collected too, since a reply nobody reads would
  // stay queued in the connection.
  if (!geometry) return std::nullopt;
  // Settled before the images are requested, so a depth without a usable visual costs no pixel
  // transfer.
  auto format = pixel_format(conn, geometry->depth);
  if (!format) return std::nullopt;

  const auto image_cookie = request_image(conn, hints.pixmap, *geometry);
  std::optional<xcb_get_image_cookie_t> mask_image_cookie;
  if (mask_geometry) mask_image_cookie = request_image(conn, hints.mask, *mask_geometry);
  auto image = image_reply(conn, image_cookie, *geometry);
  auto mask = mask_image_cookie ? image_reply(conn, *mask_image_cookie, *mask_geometry) : std::nullopt;
  // As with the geometries, both replies are taken before giving up. A missing mask image is
  // tolerated; a missing picture is not.
  if (!image) return std::nullopt;
  // Image and mask still own their replies here, so the pixel spans stay valid throughout the
  // call.
  return pixmap_picture(image->pixels, mask ? &mask->pixels : nullptr, *format);
}

}  // namespace pavrin_lib::platform::xcb
