// The table from KeyboardEvent.code names to Qt::Key values, and the modifier bits Qt puts beside them.
#include "shell/global_shortcut/qt_key_code.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace pavrin_lib::shell {

namespace {

// Values of Qt::Key and Qt::KeyboardModifier (qnamespace.h), kept as numbers: the shell links no Qt.
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
constexpr int kQtAlt = 0x08000000;
constexpr int kQtMeta = 0x10000000;
// Unlike the other bits, this one comes in through the Numpad rows of kQtKeys and not through
// kQtModifiers, since it belongs to the key and is no modifier the user types.
constexpr int kQtKeypad = 0x20000000;

// One row of the lookup table; the view points at a string literal, so it stays valid for the
// whole run.
struct QtKey {
  std::string_view code;
  int key;
};

// Names must stay unique, because the search stops at the first match; row order is otherwise
// free. Plain key values stay below 0x02000000, the lowest modifier bit, so OR-ing modifiers in
// can't alter the key. NumpadEnter has its own value, 0x01000005, where Enter has 0x01000004.
constexpr auto kQtKeys = std::to_array<QtKey>({
    {"KeyA", 0x41}, {"KeyB", 0x42}, {"KeyC", 0x43}, {"KeyD", 0x44}, {"KeyE", 0x45},
    {"KeyF", 0x46}, {"KeyG", 0x47}, {"KeyH", 0x48}, {"KeyI", 0x49}, {"KeyJ", 0x4a},
    {"KeyK", 0x4b}, {"KeyL", 0x4c}, {"KeyM", 0x4d}, {"KeyN", 0x4e}, {"KeyO", 0x4f},
    {"KeyP", 0x50}, {"KeyQ", 0x51}, {"KeyR", 0x52}, {"KeyS", 0x53}, {"KeyT", 0x54},
    {"KeyU", 0x55}, {"KeyV", 0x56}, {"KeyW", 0x57}, {"KeyX", 0x58}, {"KeyY", 0x59},
    {"KeyZ", 0x5a},
    {"Digit0", 0x30}, {"Digit1", 0x31}, {"Digit2", 0x32}, {"Digit3", 0x33}, {"Digit4", 0x34},
    {"Digit5", 0x35}, {"Digit6", 0x36}, {"Digit7", 0x37}, {"Digit8", 0x38}, {"Digit9", 0x39},
    {"F1", 0x01000030}, {"F2", 0x01000031}, {"F3", 0x01000032}, {"F4", 0x01000033},
    {"F5", 0x01000034}, {"F6", 0x01000035}, {"F7", 0x01000036}, {"F8", 0x01000037},
    {"F9", 0x01000038}, {"F10", 0x01000039}, {"F11", 0x0100003a}, {"F12", 0x0100003b},
    {"F13", 0x0100003c}, {"F14", 0x0100003d}, {"F15", 0x0100003e}, {"F16", 0x0100003f},
    {"F17", 0x01000040}, {"F18", 0x01000041}, {"F19", 0x01000042}, {"F20", 0x01000043},
    {"F21", 0x01000044}, {"F22", 0x01000045}, {"F23", 0x01000046}, {"F24", 0x01000047},
    {"Space", 0x20}, {"Escape", 0x01000000}, {"Enter", 0x01000004}, {"Tab", 0x01000001},
    {"Backspace", 0x01000003},
    {"ArrowUp", 0x01000013}, {"ArrowDown", 0x01000015}, {"ArrowLeft", 0x01000012}, {"ArrowRight", 0x01000014},
    {"Home", 0x01000010}, {"End", 0x01000011}, {"PageUp", 0x01000016}, {"PageDown", 0x01000017},
    {"Insert", 0x01000006}, {"Delete", 0x01000007},
    {"Minus", 0x2d}, {"Equal", 0x3d}, {"BracketLeft", 0x5b}, {"BracketRight", 0x5d},
    {"Backslash", 0x5c}, {"Semicolon", 0x3b}, {"Quote", 0x27}, {"Backquote", 0x60},
    {"Comma", 0x2c}, {"Period", 0x2e}, {"Slash", 0x2f},
    // The keypad's keys are the main keys' codes with the keypad bit.
    {"Numpad0", kQtKeypad | 0x30}, {"Numpad1", kQtKeypad | 0x31}, {"Numpad2", kQtKeypad | 0x32},
    {"Numpad3", kQtKeypad | 0x33}, {"Numpad4", kQtKeypad | 0x34}, {"Numpad5", kQtKeypad | 0x35},
    {"Numpad6", kQtKeypad | 0x36}, {"Numpad7", kQtKeypad | 0x37}, {"Numpad8", kQtKeypad | 0x38},
    {"Numpad9", kQtKeypad | 0x39},
    {"NumpadAdd", kQtKeypad | 0x2b}, {"NumpadSubtract", kQtKeypad | 0x2d}, {"NumpadMultiply", kQtKeypad | 0x2a},
    {"NumpadDivide", kQtKeypad | 0x2f}, {"NumpadDecimal", kQtKeypad | 0x2e},
    {"NumpadEnter", kQtKeypad | 0x01000005}, {"NumpadEqual", kQtKeypad | 0x3d},
    {"PrintScreen", 0x01000009}, {"Pause", 0x01000008}, {"ContextMenu", 0x01000055},
    {"AudioVolumeUp", 0x01000072}, {"AudioVolumeDown", 0x01000070},
    {"AudioVolumeMute", 0x01000071}, {"MediaPlayPause", 0x01000086}, {"MediaStop", 0x01000081},
    {"MediaTrackNext", 0x01000083}, {"MediaTrackPrevious", 0x01000082},
});

// Pairs one ShortcutModifier bit with its Qt bit; the two sets number their bits differently, so a
// shift or cast can't convert them.
struct QtModifier {
  std::uint8_t ours;
  int qt;
};

constexpr auto kQtModifiers = std::to_array<QtModifier>({
    {kShortcutShift, kQtShift}, {kShortcutControl, kQtControl}, {kShortcutAlt, kQtAlt}, {kShortcutSuper, kQtMeta},
});

}  // namespace

// Only the code name and the modifiers count here; the keysym is not read. Shift+control+KeyK has
// modifiers 1 | 2 = 3 and key 0x4b, which gives 0x0600004b.
std::optional<int> qt_key_code(const Shortcut& shortcut) {
  // The comparison is exact and case-sensitive, so the code must be spelled as in the table:
  // "KeyK" matches, "keyk" does not.
  const auto found = std::ranges::find(kQtKeys, shortcut.code, &QtKey::code);
  // A default-constructed Shortcut ends here too, since no row has an empty name. The test must
  // come before found is dereferenced.
  if (found == kQtKeys.end()) return std::nullopt;
  int code = found->key;
  for (const auto& modifier : kQtModifiers) {
    // Super+Numpad1 starts from 0x20000031, keypad bit included, and becomes 0x30000031. Bits
    // outside the four in the table are ignored.
    if (shortcut.modifiers & modifier.ours) code |= modifier.qt;
  }
  return code;
}

}  // namespace pavrin_lib::shell
