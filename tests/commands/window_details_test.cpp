// describe_windows against fixture windows (no window manager, which might lend them an icon): class, icon choice, process, cache and ids.
#include <gtest/gtest.h>

#include <limits>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace pavrin_lib::commands {
namespace {

using pavrin_test::ChildProcess;
using pavrin_test::FixtureDisplay;
using pavrin_test::WindowDescription;
using shell::Json;

// Builds one image as _NET_WM_ICON holds it: width, height, then a pixel for each point. A side of
// 16 gives 2 + 256 = 258 items. All pixels are equal, so the first one is enough to tell which
// image was chosen.
std::vector<std::uint32_t> square_icon(std::uint32_t side, std::uint32_t argb) {
  std::vector<std::uint32_t> items{side, side};
  items.insert(items.end(), std::size_t{side} * side, argb);
  return items;
}

// The property holds several images back to back with nothing between them; each one's width and
// height tell where the next begins.
std::vector<std::uint32_t> joined(std::initializer_list<std::vector<std::uint32_t>> parts) {
  std::vector<std::uint32_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Stands in for the image library: names the picture it was given, so the choice can be checked.
struct RecordingLookup {
  // One entry for each find_app call, so tests can check how often the desktop was asked as well
  // as what for.
  std::vector<std::string> app_queries;
  DesktopLookup lookup() {
    DesktopLookup out;
    // The function keeps a pointer to this object, which must therefore stay where it is for as
    // long as the lookup is used.
    out.find_app = [this](const platform::WindowDetails& window, std::uint32_t) -> std::optional<AppEntry> {
      // The query reads as ids, instance, class and program path, with a comma after each id and
      // bars between the parts. A window of class i, C with no ids and no process gives "|i|C|".
      std::string query;
      for (const auto& id : window.desktop_ids) query += id + ",";
      const std::string class_name = window.window_class ? window.window_class->class_name : "";
      query += "|" + (window.window_class ? window.window_class->instance : "") + "|" + class_name + "|" +
               window.program_path;
      app_queries.push_back(query);
      // Only this class has a desktop entry; every other window gets the answer for none found.
      if (class_name != "Known") return std::nullopt;
      return AppEntry{"known.desktop", "Known App", "data:image/png;base64,theme", "startup_wm_class"};
    };
    // Writes the choice as text: "48x48@32#2" is the 48 pixel image, asked for at size 32, whose
    // first pixel is 2.
    out.icon_image = [](const platform::WindowIcon& icon, std::uint32_t size) -> std::optional<std::string> {
      return std::to_string(icon.width) + "x" + std::to_string(icon.height) + "@" + std::to_string(size) + "#" +
             std::to_string(icon.argb.front());
    };
    return out;
  }
};

class WindowDetails : public testing::Test {
 protected:
  // Without a size the argument is left out altogether, so the command's own default applies. A
  // failed call is reported here and gives a null value of size 0, which stops a caller that
  // asserts the size before indexing.
  Json describe(const std::vector<std::string>& ids, std::optional<std::uint32_t> size = std::nullopt) {
    Json args{{"ids", ids}};
    if (size) args["iconSize"] = *size;
    auto result = describe_windows(Args(args), cache);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result ? *result : Json();
  }

  FixtureDisplay fixture;
  // Declared before the cache, whose lookup points into it: members are built in this order and
  // destroyed in reverse.
  RecordingLookup recording;
  WindowDetailsCache cache{recording.lookup()};
};

TEST_F(WindowDetails, DescribesEachWindowFromItsProperties) {
  ChildProcess sleeper({"sleep", "1000"});
  struct Case {
    const char* what;
    WindowDescription described;
    Json wm_class;
    Json icon;
    Json app;
    std::string display_name;
  };
  // WM_CLASS is two strings, each ended by a zero byte, so the length is given: "xcalc" and
  // "XCalc" make 5 + 1 + 5 + 1 = 12, and without it the string would stop at the first zero. The
  // default icon size is 32. Of 16, 64, 48 and 128 the answer is 48, the smallest that is not
  // under 32; 64 comes earlier in the property, so taking the first that fits would fail.
  const std::vector<Case> cases = {
      {"class, no process, no icon",
       {.net_wm_name = "a", .wm_class = std::string("xcalc\0XCalc\0", 12)},
       {{"instance", "xcalc"}, {"class", "XCalc"}}, nullptr, nullptr, "XCalc"},
      {"nearest icon not under the size wins",
       {.net_wm_name = "b", .wm_class = std::string("b\0B\0", 4),
        .icon = joined({square_icon(16, 1), square_icon(64, 3), square_icon(48, 2), square_icon(128, 4)})},
       {{"instance", "b"}, {"class", "B"}}, "48x48@32#2", nullptr, "B"},
      {"only smaller icons: the largest",
       {.net_wm_name = "c", .icon = joined({square_icon(8, 5), square_icon(16, 6)})},
       nullptr, "16x16@32#6", nullptr, ""},
      {"an entry found: its name and its icon, apart from the window's",
       {.net_wm_name = "d", .wm_class = std::string("known\0Known\0", 12)},
       {{"instance", "known"}, {"class", "Known"}}, nullptr,
       {{"id", "known.desktop"}, {"name", "Known App"}, {"icon", "data:image/png;base64,theme"},
        {"matched_by", "startup_wm_class"}},
       "Known App"},
      {"a process: named after its executable",
       {.net_wm_name = "e", .pid = static_cast<std::uint32_t>(sleeper.pid())},
       nullptr, nullptr, nullptr, "sleep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto window = fixture.create_window(c.described);
    const Json answer = describe({platform::format_window_id(window)});
    ASSERT_EQ(answer.size(), 1u);
    const Json& record = answer[0];
    EXPECT_EQ(record["id"], platform::format_window_id(window));
    EXPECT_EQ(record["wm_class"], c.wm_class);
    // None of the cases gives a window type, and that is answered with an empty string, where a
    // missing class or icon is null.
    EXPECT_EQ(record["window_type"], "");
    EXPECT_EQ(record["icon"], c.icon);
    EXPECT_EQ(record["app"], c.app);
    // The entry's name goes before the class, and the executable's name serves a window without a
    // class. With none of these the name is empty; the title is not used in its place.
    EXPECT_EQ(record["display_name"], c.display_name);
  }
}

// Toolkits name the desktop entry on the window; the lookup gets them as desktop ids, strongest first.
TEST_F(WindowDetails, HandsOnTheDesktopEntriesAWindowNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> properties;  // name, UTF8_STRING or STRING bytes
    std::string query;
  };
  // The first case sets the properties in the reverse of the expected order, so the order of
  // writing cannot decide. A path loses its directories and its suffix:
  // "/usr/share/applications/bamf-named.desktop" becomes "bamf-named".
  const std::vector<Case> cases = {
      {"all three, in the order of their strength",
       {{"_BAMF_DESKTOP_FILE", "/usr/share/applications/bamf-named.desktop"},
        {"_KDE_NET_WM_DESKTOP_FILE", "org.kde.named"},
        {"_GTK_APPLICATION_ID", "org.gtk.Named"}},
       "org.gtk.Named,org.kde.named,bamf-named,|hinted|Hinted|"},
      {"a KDE file name with its suffix", {{"_KDE_NET_WM_DESKTOP_FILE", "org.kde.konsole.desktop"}},
       "org.kde.konsole,|hinted|Hinted|"},
      {"blank hints are none", {{"_GTK_APPLICATION_ID", ""}, {"_BAMF_DESKTOP_FILE", " "}}, "|hinted|Hinted|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The recording is shared by all cases, so it is emptied for the exact comparison below.
    recording.app_queries.clear();
    const auto window = fixture.create_window({.net_wm_name = "hinted", .wm_class = std::string("hinted\0Hinted\0", 14)});
    for (const auto& [name, bytes] : c.properties) {
      // The hints come in two property types, and both have to be read.
      fixture.set_bytes_property(window, name, fixture.atom(name == "_BAMF_DESKTOP_FILE" ? "STRING" : "UTF8_STRING"), bytes);
    }
    fixture.sync();
    describe({platform::format_window_id(window)});
    EXPECT_EQ(recording.app_queries, std::vector<std::string>{c.query});
  }
}

TEST_F(WindowDetails, AsksTheDesktopOnceForEachWindowAndSize) {
  const auto window = fixture.create_window({.net_wm_name = "cached", .wm_class = std::string("i\0C\0", 4)});
  const std::string id = platform::format_window_id(window);
  const Json first = describe({id});
  // The repeated question gets the same answer and, as the single recorded query shows, does not
  // reach the lookup.
  EXPECT_EQ(describe({id}), first);
  EXPECT_EQ(recording.app_queries, std::vector<std::string>{"|i|C|"});
  // The size is part of what is remembered, so the same window at 64 is looked up afresh.
  describe({id}, 64);
  EXPECT_EQ(recording.app_queries.size(), 2u);
}

// The documented range: any whole number is clamped into 1 to 256, anything else is refused.
TEST_F(WindowDetails, IconSizesAreClampedIntoOneTo256) {
  const auto window = fixture.create_window({.net_wm_name = "sized", .icon = square_icon(16, 9)});
  const std::string id = platform::format_window_id(window);
  // The window has a single 16 pixel image, so only the size after the @ changes. The last two
  // values are the ends of the 64-bit ranges; the unsigned one does not fit a signed integer and
  // must still come out as 256, not wrap round to a negative number and end at 1.
  const std::vector<std::pair<Json, std::string>> clamped{
      {-5, "16x16@1#9"}, {0, "16x16@1#9"}, {7, "16x16@7#9"}, {256, "16x16@256#9"}, {257, "16x16@256#9"},
      {std::numeric_limits<std::int64_t>::min(), "16x16@1#9"},
      {std::numeric_limits<std::uint64_t>::max(), "16x16@256#9"}};
  for (const auto& [size, icon] : clamped) {
    SCOPED_TRACE(size.dump());
    auto answer = describe_windows(Args(Json{{"ids", {id}}, {"iconSize", size}}), cache);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ((*answer)[0]["icon"], icon);
  }
  // A fraction and a number written as text are refused, not rounded or converted.
  for (const Json& refused : {Json(32.5), Json("32"), Json(nullptr)}) {
    auto answer = describe_windows(Args(Json{{"ids", {id}}, {"iconSize", refused}}), cache);
    if (refused.is_null()) {
      EXPECT_TRUE(answer.has_value());  // null is no size: the default
      continue;
    }
    ASSERT_FALSE(answer.has_value()) << refused.dump();
    EXPECT_TRUE(answer.error().starts_with("参数“iconSize”应为 64 位整数")) << answer.error();
  }
}

TEST_F(WindowDetails, LeavesOutClosedWindowsAndRefusesBadIds) {
  const auto kept = fixture.create_window({.net_wm_name = "kept"});
  const auto closed = fixture.create_window({.net_wm_name = "closed"});
  fixture.destroy_window(closed);
  fixture.sync();
  // The closed window is asked for first, so finding the kept one at index 0 shows that no empty
  // record holds its place.
  const Json answer = describe({platform::format_window_id(closed), platform::format_window_id(kept)});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["id"], platform::format_window_id(kept));

  // One malformed id fails the whole call, even after a good one, unlike a well-formed id whose
  // window is gone.
  auto bad = describe_windows(Args(Json{{"ids", {platform::format_window_id(kept), "zz"}}}), cache);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "窗口标识无效，请刷新窗口列表。");
  // The ids must be an array; a bare string is refused even when it consists of hexadecimal
  // digits.
  EXPECT_FALSE(describe_windows(Args(Json{{"ids", "1F"}}), cache).has_value());
}

}  // namespace
}  // namespace pavrin_lib::commands
