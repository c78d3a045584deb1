// Which installed application a window belongs to: the order of the clues, over fixture desktop entries
// in a private data folder, and the real mousepad, whose settings entry shares its executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_control.hpp"
#include "platform/window_details.hpp"
#include "shell/desktop_apps/desktop_app_index.hpp"
#include "support/fixture_display.hpp"
#include "support/private_desktop.hpp"

namespace pavrin_lib::shell {
namespace {

namespace fs = std::filesystem;
using pavrin_test::FixtureDisplay;
using pavrin_test::PrivateDesktop;
using namespace std::chrono_literals;

// File id, then the lines after [Desktop Entry]. Every Exec program exists: GIO drops entries whose
// program it cannot find.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"org.lurvik.named", "Name=Named Entry\nExec=true\nNoDisplay=true\n"},
    {"lurvik-named-class", "Name=Named Class\nExec=true\nStartupWMClass=LurvikNamed\n"},
    {"lurvik-classy", "Name=Classy Id\nExec=true\n"},
    {"lurvik-classy-wm", "Name=Classy By Class\nExec=true\nStartupWMClass=lurvik-classy\n"},
    {"lurvik-case-upper", "Name=Case Upper\nExec=true\nStartupWMClass=LURVIKCASE\n"},
    {"lurvik-case-exact", "Name=Case Exact\nExec=true\nStartupWMClass=LurvikCase\n"},
    {"org.lurvik.lurvikpad", "Name=Last Part\nExec=true\n"},
    {"lurvikpad", "Name=Whole Id\nExec=true\n"},
    {"org.lurvik.lurvikedit-settings", "Name=Edit Settings\nExec=xclock -digital\nCategories=Settings;\n"},
    {"org.lurvik.lurvikedit", "Name=Edit\nExec=xclock %U\n"},
    {"lurvik-logo-settings", "Name=Logo Settings\nExec=xlogo\nCategories=Graphics;Settings;\n"},
    {"lurvik-logo-args", "Name=Logo With Arguments\nExec=xlogo -render\n"},
    {"lurvik-logo-hidden", "Name=Logo Hidden\nExec=xlogo\nNoDisplay=true\n"},
    {"lurvik-logo", "Name=Logo\nExec=/usr/bin/xlogo %F\n"},
    {"lurvik-eyes-settings", "Name=Eyes Settings\nExec=xeyes\n"},
    {"lurvik-eyes-args", "Name=Eyes With Arguments\nExec=xeyes -biblicallyAccurate\n"},
};

// The fixture writes the entries above once into a private desktop's folder, points XDG_DATA_DIRS
// at it, and gives each test an index to search. The first test feeds handmade clues to
// expect_found and checks which entry wins and by which clue. The second starts the real mousepad,
// reads its window's details through the window control, and looks it up with fewer and fewer
// clues. Both need the suite setup to have run first, since the index searches what that setup
// installed.
class DesktopApps : public testing::Test {
 protected:
  // GoogleTest calls this once, before it constructs the first fixture object, so the files and
  // the variable are in place before the first `index` member exists.
  static void SetUpTestSuite() {
    // Untranslated names; mousepad needs a session bus, which the private desktop brings.
    desktop = std::make_unique<PrivateDesktop>(
        pavrin_test::window_manager({"openbox", "--sm-disable"}, {{"LANGUAGE", "C"}, {"LC_ALL", "C.UTF-8"}}));
    // Desktop entries are looked up in the "applications" folder below each data folder, so
    // XDG_DATA_DIRS gets `data` itself and the files go one level deeper.
    const fs::path data = desktop->folder() / "entries";
    fs::create_directories(data / "applications");
    for (const auto& [id, lines] : kEntries) {
      // The temporary stream is closed at the end of the statement, so each file is complete
      // before the next one starts. The id gains its suffix here: "lurvik-logo" is written as
      // lurvik-logo.desktop, the form in which the cases expect a match's id.
      std::ofstream(data / "applications" / (id + ".desktop")) << "[Desktop Entry]\nType=Application\n" << lines;
    }
    // Before the first use of GIO in this process, which reads the folders once.
    setenv("XDG_DATA_DIRS", (data.string() + ":/usr/share").c_str(), 1);
  }
  // Ends the private desktop with the suite; left to the static pointer, it would last until the
  // process exits.
  static void TearDownTestSuite() { desktop.reset(); }

  struct Case {
    const char* what;
    WindowClues clues;
    std::optional<std::pair<std::string, std::string>> found;  // file id, matched_by
  };

  // Presence is compared first, then id and clue together. A wrong presence leaves the function at
  // once, skipping the cases after it, while a wrong id or clue lets them go on.
  void expect_found(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      auto match = index.find(c.clues);
      // This must be an ASSERT: once both sides agree on presence, a match guarantees that
      // *c.found below holds a value.
      ASSERT_EQ(match.has_value(), c.found.has_value()) << (match ? match->id : "nothing");
      if (match) {
        EXPECT_EQ(std::pair(match->id, match->matched_by), *c.found);
      }
    }
  }

  // Static because the suite's setup and teardown are, which also lets the tests share one
  // desktop.
  static inline std::unique_ptr<PrivateDesktop> desktop;
  // Built anew for each test, as GoogleTest makes a new fixture object per test.
  DesktopAppIndex index;
};

// The clues are, in order, the ids the window names, its instance, its class and its program path.
// A case about precedence gives two rivals at once: the instance "lurvik-classy" is both the
// StartupWMClass of lurvik-classy-wm and the id of lurvik-classy, and the former must win.
TEST_F(DesktopApps, CluesInTheirOrder) {
  using Found = std::pair<std::string, std::string>;
  // Four entries run xlogo: one is in the Settings category, one passes -render, one is hidden,
  // and the last must win although its Exec has a full path and %F, so a field code does not count
  // as an argument. For xeyes, the entry with a real argument must beat lurvik-eyes-settings,
  // which runs the bare command and has no Categories line.
  expect_found({
      {"the entry a window names wins over its class, even one the menus hide",
       {{"org.lurvik.named"}, "", "LurvikNamed", ""}, Found{"org.lurvik.named.desktop", "application_id"}},
      {"named entries in their order, one not installed passed over",
       {{"org.lurvik.absent", "lurvik-classy", "org.lurvik.named"}, "", "", ""},
       Found{"lurvik-classy.desktop", "application_id"}},
      {"StartupWMClass before a desktop id of the same name",
       {{}, "lurvik-classy", "", ""}, Found{"lurvik-classy-wm.desktop", "startup_wm_class"}},
      {"StartupWMClass exactly before ignoring case",
       {{}, "", "LurvikCase", ""}, Found{"lurvik-case-exact.desktop", "startup_wm_class"}},
      {"StartupWMClass ignoring case", {{}, "", "LURVIK-Classy", ""},
       Found{"lurvik-classy-wm.desktop", "startup_wm_class"}},
      {"a whole desktop id before the last part of a reverse-DNS one",
       {{}, "", "LurvikPad", ""}, Found{"lurvikpad.desktop", "desktop_id"}},
      {"the last part of a reverse-DNS id, not the settings entry beside it",
       {{}, "lurvikedit", "Lurvikedit", "/usr/bin/xclock"}, Found{"org.lurvik.lurvikedit.desktop", "desktop_id"}},
      {"by executable: the launcher, not the settings entry that shares it", {{}, "", "", "/usr/bin/xclock"},
       Found{"org.lurvik.lurvikedit.desktop", "executable"}},
      {"by executable: the plain launcher over settings, hidden and argument-taking ones",
       {{}, "", "", "/usr/bin/xlogo"}, Found{"lurvik-logo.desktop", "executable"}},
      {"without a process the instance name stands for the program",
       {{}, "xlogo", "XLogo", ""}, Found{"lurvik-logo.desktop", "executable"}},
      {"a command with arguments over a settings entry", {{}, "", "", "/usr/bin/xeyes"},
       Found{"lurvik-eyes-args.desktop", "executable"}},
      {"nothing installed", {{"org.lurvik.absent"}, "nobody", "Nobody", "/usr/bin/nobody"}, std::nullopt},
  });
}

TEST_F(DesktopApps, RealMousepadIsMousepad) {
  auto& mousepad = desktop->start_program({"mousepad"});
  FixtureDisplay fixture;
  std::optional<xcb_window_t> window;
  // Starting the program does not mean its window is there yet, so the client list is polled until
  // one client carries mousepad's process id, for a minute at most.
  ASSERT_TRUE(fixture.wait_until(
      [&] {
        auto clients = fixture.read_u32_property(fixture.root(), "_NET_CLIENT_LIST");
        // The root may not have the property yet; an empty list then stands in for it and the poll
        // goes on.
        for (xcb_window_t client : clients.value_or(std::vector<std::uint32_t>{})) {
          auto pid = fixture.read_u32_property(client, "_NET_WM_PID");
          // There is no break, so if several clients carry the id, the last one in the list is
          // taken.
          if (pid && !pid->empty() && pid->front() == static_cast<std::uint32_t>(mousepad.pid())) window = client;
        }
        return window.has_value();
      },
      60s));
  auto control = platform::open_window_control();
  ASSERT_TRUE(control.has_value()) << control.error();
  auto details = (*control)->describe_window(*window, 32);
  ASSERT_TRUE(details.has_value()) << details.error();
  // What GTK publishes for it, and what the match below starts from.
  ASSERT_EQ(details->desktop_ids, std::vector<std::string>{"org.xfce.mousepad"});
  // The instance and class are read through this optional from here on, so the test stops if it is
  // empty.
  ASSERT_TRUE(details->window_class.has_value());
  EXPECT_EQ(details->window_class->instance, "mousepad");
  // The folder is left open, but the slash requires the file name to be exactly "mousepad".
  EXPECT_TRUE(details->program_path.ends_with("/mousepad")) << details->program_path;

  const WindowClues as_it_is{details->desktop_ids, details->window_class->instance, details->window_class->class_name,
                             details->program_path};
  struct Case {
    const char* what;
    WindowClues clues;
    const char* matched_by;
  };
  // Each row takes away the clue that decided the row before, so the index has to fall back: from
  // the named id, to the class, which matches the last part of org.xfce.mousepad, to the
  // executable.
  const Case cases[] = {
      {"the window as it is", as_it_is, "application_id"},
      {"its class alone", {{}, as_it_is.instance, as_it_is.class_name, ""}, "desktop_id"},
      {"its executable alone", {{}, "", "", as_it_is.program_path}, "executable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto match = index.find(c.clues);
    ASSERT_TRUE(match.has_value());
    // The entry has to be the same in all the rows; only the clue that led to it may differ.
    EXPECT_EQ(match->id, "org.xfce.mousepad.desktop");
    EXPECT_EQ(match->name, "Mousepad");
    EXPECT_EQ(match->matched_by, c.matched_by);
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
