// Which tray icon events bring the main window up: a released left click and a left double click.
#include "desktop/main_tray.hpp"

#include <gtest/gtest.h>

namespace pavrin_lib::desktop {
namespace {

using shell::MouseButton, shell::MouseButtonState, shell::TrayIconEvent, shell::TrayIconEventKind;

// Runs a table of tray events through tray_click_shows_window and compares the answer with the
// expected one. The decision rests on the kind first, then on the button, and on the button state
// only for single clicks. A press is refused so that one physical click, which is a press and a
// release, does not count twice.
TEST(TrayClick, OnlyReleasedLeftClicksAndLeftDoubleClicksShowTheWindow) {
  struct Case {
    TrayIconEvent event;
    bool shows;
  };
  // The Enter, Move and Leave rows carry Left and Up, the same values as the accepted click, so
  // only their kind can rule them out.
  const Case cases[] = {
      {{TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up}, true},
      {{TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Down}, false},
      {{TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Up}, false},
      {{TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Down}, false},
      {{TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Up}, false},
      {{TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Down}, false},
      // A double click carries no button state; either value must count.
      {{TrayIconEventKind::DoubleClick, MouseButton::Left, MouseButtonState::Up}, true},
      {{TrayIconEventKind::DoubleClick, MouseButton::Left, MouseButtonState::Down}, true},
      {{TrayIconEventKind::DoubleClick, MouseButton::Right, MouseButtonState::Up}, false},
      {{TrayIconEventKind::DoubleClick, MouseButton::Middle, MouseButtonState::Up}, false},
      {{TrayIconEventKind::Enter, MouseButton::Left, MouseButtonState::Up}, false},
      {{TrayIconEventKind::Move, MouseButton::Left, MouseButtonState::Up}, false},
      {{TrayIconEventKind::Leave, MouseButton::Left, MouseButtonState::Up}, false},
  };
  for (const auto& c : cases) {
    // The rows have no description, so a failure prints the three event fields as numbers to
    // identify the row.
    EXPECT_EQ(tray_click_shows_window(c.event), c.shows)
        << "kind " << static_cast<int>(c.event.kind) << " button " << static_cast<int>(c.event.button) << " state "
        << static_cast<int>(c.event.state);
  }
}

}  // namespace
}  // namespace pavrin_lib::desktop
