// Icons from WM_HINTS pixmaps, under openbox: fixture pixmaps drawn with known shapes, and the real
// xcalc and xeyes, which publish no _NET_WM_ICON.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window_details.hpp"
#include "platform/xcb/x11_window_control.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using namespace std::chrono_literals;

constexpr std::uint32_t kIconPixmapHint = 1u << 2;
constexpr std::uint32_t kIconMaskHint = 1u << 5;

constexpr std::uint32_t B = 0xFF000000;
constexpr std::uint32_t W = 0xFFFFFFFF;
constexpr std::uint32_t T = 0x00000000;
constexpr std::uint32_t O = 0xFFFF8000;  // orange, drawn as the pixel value 0xFF8000 of a true-colour visual
constexpr std::uint32_t S = 0xFF0080FF;  // sky blue, 0x0080FF

struct Rect {
  std::int16_t x, y;
  std::uint16_t width, height;
  std::uint32_t value;
};

class HintIcons : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_x11_connection();
    ASSERT_TRUE(opened.has_value()) << opened.error();
    conn.emplace(std::move(*opened));
    const xcb_setup_t* setup = xcb_get_setup(fixture.link());
    root_depth = xcb_setup_roots_iterator(setup).data->root_depth;
  }

  // A pixmap filled with 0, then with each rectangle's value, drawn by the server itself.
  xcb_pixmap_t pixmap(std::uint8_t depth, std::uint16_t width, std::uint16_t height, const std::vector<Rect>& rects) {
    xcb_connection_t* link = fixture.link();
    const xcb_pixmap_t id = xcb_generate_id(link);
    xcb_create_pixmap(link, depth, id, fixture.root(), width, height);
    const xcb_gcontext_t gc = xcb_generate_id(link);
    const std::uint32_t none = 0;
    xcb_create_gc(link, gc, id, XCB_GC_FOREGROUND, &none);
    const xcb_rectangle_t all{0, 0, width, height};
    xcb_poly_fill_rectangle(link, id, gc, 1, &all);
    for (const auto& rect : rects) {
      xcb_change_gc(link, gc, XCB_GC_FOREGROUND, &rect.value);
      const xcb_rectangle_t area{rect.x, rect.y, rect.width, rect.height};
      xcb_poly_fill_rectangle(link, id, gc, 1, &area);
    }
    xcb_free_gc(link, gc);
    fixture.sync();
    return id;
  }

  // An unmapped window, so the window manager lends it nothing.
  xcb_window_t window_with_hints(xcb_pixmap_t icon, xcb_pixmap_t mask, std::vector<std::uint32_t> net_wm_icon = {}) {
    const auto window = fixture.create_window({.net_wm_name = "hinted", .icon = std::move(net_wm_icon), .map = false});
    const std::uint32_t flags = kIconPixmapHint | (mask != 0 ? kIconMaskHint : 0);
    fixture.set_u32_property(window, "WM_HINTS", XCB_ATOM_WM_HINTS, {flags, 1, 1, icon, 0, 0, 0, mask, 0});
    fixture.sync();
    return window;
  }

  std::optional<WindowIcon> icon_of(xcb_window_t window) {
    auto details = describe_window(*conn, window, 32);
    EXPECT_TRUE(details.has_value()) << details.error();
    return details ? details->icon : std::nullopt;
  }

  FixtureDisplay fixture;
  std::optional<X11Connection> conn;
  std::uint8_t root_depth = 0;
};

TEST_F(HintIcons, PixmapsAndMasksBecomeThePictureTheyDraw) {
  ASSERT_EQ(root_depth, 24) << "the colours below are pixel values of Xvfb's 24-bit true-colour visual";
  const auto bitmap = pixmap(1, 4, 4, {{0, 0, 2, 4, 1}});     // the left half set
  const auto top_mask = pixmap(1, 4, 4, {{0, 0, 4, 2, 1}});   // the top half shown
  const auto colours = pixmap(root_depth, 4, 2, {{0, 0, 2, 2, 0xFF8000}, {2, 0, 2, 2, 0x0080FF}});
  const auto deep_mask = pixmap(root_depth, 4, 2, {{0, 0, 4, 1, 0xFFFFFF}});
  const auto freed = pixmap(1, 4, 4, {});
  xcb_free_pixmap(fixture.link(), freed);
  fixture.sync();

  struct Case {
    const char* what;
    xcb_window_t window;
    std::optional<WindowIcon> icon;
  };
  const Case cases[] = {
      {"a one-bit pixmap under its mask: black on white, transparent where masked",
       window_with_hints(bitmap, top_mask), WindowIcon{4, 4, {B, B, W, W, B, B, W, W, T, T, T, T, T, T, T, T}}},
      {"a one-bit pixmap without a mask", window_with_hints(bitmap, 0),
       WindowIcon{4, 4, {B, B, W, W, B, B, W, W, B, B, W, W, B, B, W, W}}},
      {"a full-depth pixmap in its colours, under a one-bit mask", window_with_hints(colours, top_mask),
       WindowIcon{4, 2, {O, O, S, S, O, O, S, S}}},
      {"a mask that is not one bit deep is passed over", window_with_hints(colours, deep_mask),
       WindowIcon{4, 2, {O, O, S, S, O, O, S, S}}},
      {"_NET_WM_ICON beside the hints wins", window_with_hints(bitmap, top_mask, {1, 1, 0xFF112233}),
       WindowIcon{1, 1, {0xFF112233}}},
      {"a pixmap freed since is no icon", window_with_hints(freed, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(icon_of(c.window), c.icon);
  }
}

class RealProgramIcons : public HintIcons, public testing::WithParamInterface<const char*> {
 protected:
  // The window the window manager manages for the program, found by its WM_CLASS instance.
  std::optional<xcb_window_t> managed_window(const std::string& instance) {
    auto clients = fixture.read_u32_property(fixture.root(), "_NET_CLIENT_LIST");
    if (!clients) return std::nullopt;
    for (xcb_window_t window : *clients) {
      auto klass = fixture.read_bytes_property(window, "WM_CLASS");
      if (klass && klass->starts_with(instance + '\0')) return window;
    }
    return std::nullopt;
  }

  struct Drawn {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB, rows top to bottom
  };

  // The pixmap as the server itself draws it into a pixmap of the screen's depth (a one-bit one
  // black on white, as CopyPlane paints it), read back pixel by pixel: the expectation comes from the
  // server's drawing, not from the decoding under test.
  std::optional<Drawn> drawn(xcb_pixmap_t source) {
    xcb_connection_t* link = fixture.link();
    auto* geometry = xcb_get_geometry_reply(link, xcb_get_geometry(link, source), nullptr);
    if (geometry == nullptr) return std::nullopt;
    Drawn out{geometry->width, geometry->height, {}};
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    const xcb_pixmap_t target = xcb_generate_id(link);
    xcb_create_pixmap(link, root_depth, target, fixture.root(), out.width, out.height);
    const xcb_gcontext_t gc = xcb_generate_id(link);
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF};  // foreground, background
    xcb_create_gc(link, gc, target, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
    if (depth == 1) {
      xcb_copy_plane(link, source, target, gc, 0, 0, 0, 0, out.width, out.height, 1);
    } else {
      xcb_copy_area(link, source, target, gc, 0, 0, 0, 0, out.width, out.height);
    }
    auto* image = xcb_get_image_reply(
        link, xcb_get_image(link, XCB_IMAGE_FORMAT_Z_PIXMAP, target, 0, 0, out.width, out.height, ~0u), nullptr);
    xcb_free_gc(link, gc);
    xcb_free_pixmap(link, target);
    if (image == nullptr) return std::nullopt;
    // Xvfb on this machine: 32 bits a pixel, least significant byte first, which memcpy reads as is.
    const xcb_setup_t* setup = xcb_get_setup(link);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || xcb_get_image_data_length(image) < out.width * out.height * 4) {
      std::free(image);
      return std::nullopt;
    }
    const std::uint8_t* data = xcb_get_image_data(image);
    const std::size_t stride = static_cast<std::size_t>(xcb_get_image_data_length(image)) / out.height;
    for (std::uint16_t y = 0; y < out.height; ++y) {
      for (std::uint16_t x = 0; x < out.width; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, data + y * stride + x * 4u, 4);
        out.rgb.push_back(pixel & 0xFFFFFF);
      }
    }
    std::free(image);
    return out;
  }
};

TEST_P(RealProgramIcons, ThePictureOfItsHintsPixmap) {
  const std::string program = GetParam();
  ChildProcess running({program});
  std::optional<xcb_window_t> window;
  ASSERT_TRUE(fixture.wait_until([&] { return (window = managed_window(program)).has_value(); }, 30s));
  // What the program itself published, read here without the code under test.
  auto hints = fixture.read_u32_property(*window, "WM_HINTS");
  ASSERT_TRUE(hints && hints->size() >= 8);
  ASSERT_NE((*hints)[0] & kIconPixmapHint, 0u) << program << " names no icon pixmap";
  EXPECT_FALSE(fixture.read_u32_property(*window, "_NET_WM_ICON").has_value()) << "not the case under test";
  const bool masked = ((*hints)[0] & kIconMaskHint) != 0;
  auto picture = drawn((*hints)[3]);
  ASSERT_TRUE(picture.has_value());
  std::optional<Drawn> mask = masked ? drawn((*hints)[7]) : std::nullopt;
  ASSERT_EQ(mask.has_value(), masked);
  std::vector<std::uint32_t> expected;
  for (std::uint16_t y = 0; y < picture->height; ++y) {
    for (std::uint16_t x = 0; x < picture->width; ++x) {
      const bool shown = !mask || (x < mask->width && y < mask->height && mask->rgb[y * mask->width + x] == 0);
      expected.push_back(shown ? 0xFF000000 | picture->rgb[y * picture->width + x] : T);
    }
  }

  auto icon = icon_of(*window);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, picture->width);
  EXPECT_EQ(icon->height, picture->height);
  EXPECT_EQ(icon->argb, expected);
  // A drawing, not a filled square or the window manager's stand-in: two colours where it is
  // opaque, and where a mask is given something it cuts away.
  std::set<std::uint32_t> opaque;
  for (auto pixel : icon->argb) {
    if (pixel != T) opaque.insert(pixel);
  }
  EXPECT_GE(opaque.size(), 2u);
  if (masked) {
    EXPECT_TRUE(std::ranges::any_of(icon->argb, [](auto p) { return p == T; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, RealProgramIcons, testing::Values("xcalc", "xeyes"));

}  // namespace
}  // namespace pavrin_lib::platform::xcb
