// The Qt key codes kglobalaccel takes: every key a shortcut text may name has one of its own, and
// modifiers add Qt's bits.
#include "shell/global_shortcut/qt_key_code.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {
namespace {

// Checks the mapping from a parsed shortcut to one Qt key code integer. Each shortcut text goes
// through parse_shortcut first, so a failure may come from the parser; parsed throws then, with
// the text and the parser's error, which ends that test. One test looks for codes shared between
// keys, the other compares exact values.
Shortcut parsed(const std::string& text) {
  auto shortcut = parse_shortcut(text);
  if (!shortcut) throw std::runtime_error(text + ": " + shortcut.error());
  return *shortcut;
}

TEST(QtKeyCode, EveryKeyAShortcutMayNameHasACodeOfItsOwn) {
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) keys.push_back(std::string("Digit") + c);
  for (int n = 1; n <= 24; ++n) keys.push_back("F" + std::to_string(n));
  for (char c = '0'; c <= '9'; ++c) keys.push_back(std::string("Numpad") + c);
  for (const char* key : {"Space", "Escape", "Enter", "Tab", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft",
                          "ArrowRight", "Home", "End", "PageUp", "PageDown", "Insert", "Delete", "Minus", "Equal",
                          "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Backquote", "Comma",
                          "Period", "Slash", "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide",
                          "NumpadDecimal", "NumpadEnter", "NumpadEqual", "PrintScreen", "Pause", "ContextMenu",
                          "AudioVolumeUp", "AudioVolumeDown", "AudioVolumeMute", "MediaPlayPause", "MediaStop",
                          "MediaTrackNext", "MediaTrackPrevious"}) {
    keys.push_back(key);
  }
  std::map<int, std::string> owners;
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    const auto code = qt_key_code(parsed(key));
    // Ends the test at the first key without a code, since the next line dereferences it.
    ASSERT_TRUE(code.has_value());
    // emplace leaves an existing entry alone, so on a clash owner->second is the earlier key's
    // name.
    const auto [owner, fresh] = owners.emplace(*code, key);
    EXPECT_TRUE(fresh) << "shares its code with " << owner->second;
  }
}

TEST(QtKeyCode, ModifiersAddQtsBits) {
  // Qt::CTRL | Qt::ALT | Qt::Key_L, as kglobalaccel answers it for Ctrl+Alt+L.
  EXPECT_EQ(qt_key_code(parsed("ctrl+alt+KeyL")), 201326668);
  // The bits do not overlap: 0x02000000 for shift, 0x10000000 for super and 0x01000031 for F2 give
  // 0x13000031.
  EXPECT_EQ(qt_key_code(parsed("shift+super+F2")), 0x02000000 | 0x10000000 | 0x01000031);
  // No modifier is named, yet 0x20000000 is set: it tells Numpad5 from Digit5, as 0x35 is plain
  // '5'.
  EXPECT_EQ(qt_key_code(parsed("Numpad5")), 0x20000000 | 0x35);
}

}  // namespace
}  // namespace pavrin_lib::shell
