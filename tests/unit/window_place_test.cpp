// The main window's kept place: its file form, what counts as a place, and how a place is brought
// onto the monitors there are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_place_file.hpp"
#include "shell/web/screen_fit.hpp"

namespace pavrin_lib {
namespace {

using shell::ScreenArea;
using shell::WindowPlace;

// Openbox's decorations in the tests' desktops: 1 pixel at the sides, a 22 pixel title bar.
WindowPlace place(int x, int y, int width, int height) { return {x, y, width, height, width + 2, height + 23}; }

std::string shown(const WindowPlace& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" + std::to_string(p.height) +
         " (frame " + std::to_string(p.frame_width) + "x" + std::to_string(p.frame_height) + ")";
}

TEST(WindowPlace, FitsOntoTheMonitorsThereAreNow) {
  const std::vector<ScreenArea> one{{0, 0, 1280, 1024}};
  // Two side by side, the right one shorter and with a panel on top.
  const std::vector<ScreenArea> two{{0, 0, 1920, 1080}, {1920, 30, 1280, 994}};
  struct Case {
    const char* what;
    WindowPlace left;
    std::vector<ScreenArea> areas;
    WindowPlace expected;
  };
  const Case cases[] = {
      {"inside: as it was", place(100, 80, 900, 700), one, place(100, 80, 900, 700)},
      {"touching the edges: as it was", place(0, 0, 1278, 1001), one, place(0, 0, 1278, 1001)},
      {"off to the right and below, from a larger monitor: back in the corner", place(2600, 1500, 800, 700), one,
       place(1280 - 802, 1024 - 723, 800, 700)},
      {"partly above and left: pulled in", place(-300, -50, 800, 700), one, place(0, 0, 800, 700)},
      {"larger than the screen: shrunk to it", place(-10, 10, 2400, 1600), one, place(0, 0, 1278, 1001)},
      {"on the second monitor: as it was", place(2000, 100, 800, 700), two, place(2000, 100, 800, 700)},
      {"mostly on the second monitor: into it, below its panel", place(1800, 0, 800, 700), two,
       place(1920, 30, 800, 700)},
      {"mostly on the first: into it", place(1500, 300, 800, 700), two, place(1920 - 802, 300, 800, 700)},
      {"on a monitor that is gone: onto the nearest", place(3500, 200, 800, 700), two, place(3200 - 802, 200, 800, 700)},
      {"below the shorter monitor, nearer the first: onto the first", place(100, 1200, 800, 700), two,
       place(100, 1080 - 723, 800, 700)},
      {"no monitors known: as it was", place(5000, 5000, 800, 700), {}, place(5000, 5000, 800, 700)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(shell::fit_on_screen(c.left, c.areas, 660, 640)), shown(c.expected));
  }
}

TEST(WindowPlace, NeverShrinksBelowTheMinimumSize) {
  const std::vector<ScreenArea> small{{0, 0, 640, 480}};
  // The contents keep their minimum; the frame starts at the area's corner, as much of it shown as can be.
  EXPECT_EQ(shown(shell::fit_on_screen(place(300, 200, 900, 700), small, 660, 640)), shown(place(0, 0, 660, 640)));
}

TEST(WindowPlace, FileFormRoundTripsAndAnythingElseIsNoPlace) {
  const WindowPlace kept{-40, 25, 900, 700, 902, 723};
  EXPECT_EQ(app::parse_window_place(app::window_place_text(kept)), kept);
  for (const std::string text : {
           "",
           "{",
           "[]",
           "null",
           R"({"x":1,"y":2,"width":900,"height":700,"frame_width":902})",                        // a field missing
           R"({"x":1.5,"y":2,"width":900,"height":700,"frame_width":902,"frame_height":723})",   // not a whole number
           R"({"x":"1","y":2,"width":900,"height":700,"frame_width":902,"frame_height":723})",   // a text
           R"({"x":1,"y":2,"width":0,"height":700,"frame_width":902,"frame_height":723})",       // no size
           R"({"x":1,"y":2,"width":900,"height":-700,"frame_width":902,"frame_height":723})",    // a negative one
           R"({"x":1,"y":2,"width":900,"height":700,"frame_width":800,"frame_height":723})",     // a frame inside its contents
           R"({"x":4294967297,"y":2,"width":900,"height":700,"frame_width":902,"frame_height":723})",  // beyond an int
           R"({"x":1,"y":2,"width":900,"height":700,"frame_width":902,"frame_height":99999999})",      // absurdly large
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(app::parse_window_place(text), std::nullopt);
  }
}

}  // namespace
}  // namespace pavrin_lib
