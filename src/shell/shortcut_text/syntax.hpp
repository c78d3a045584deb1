// Shortcut texts: parsing, the canonical text sent to the page, and the shortcut's number.
//
// Accepted syntax (what the page passes to global_shortcut.register / unregister):
//   zero or more modifiers, then exactly one key, joined with "+", no spaces.
//   Modifiers, case-insensitive: "Shift", "Control" (or "Ctrl"), "Alt", "Super".
//   Key: a KeyboardEvent.code name, case-insensitive: "KeyA".."KeyZ", "Digit0".."Digit9",
//   "F1".."F24", "Space", "Escape", "Enter", "Tab", "Backspace", "ArrowUp", "ArrowDown",
//   "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown", "Insert", "Delete",
//   "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote",
//   "Backquote", "Comma", "Period", "Slash", "Numpad0".."Numpad9", "NumpadAdd",
//   "NumpadSubtract", "NumpadMultiply", "NumpadDivide", "NumpadDecimal", "NumpadEnter",
//   "NumpadEqual", "PrintScreen", "Pause", "ContextMenu", "AudioVolumeUp",
//   "AudioVolumeDown", "AudioVolumeMute", "MediaPlayPause", "MediaStop",
//   "MediaTrackNext", "MediaTrackPrevious"; a single letter or digit names its key
//   ("a" is "KeyA", "1" is "Digit1").
//   Examples: "ctrl+shift+KeyK", "Alt+F4", "super+space", "control+alt+Delete".
//
// Canonical text: "shift+", "control+", "alt+", "super+" (only those present, in this order)
// followed by the key's code name, e.g. "shift+control+KeyK".
//
// Number: id = modifier_bits * 2^32 + keysym, where modifier_bits adds shift 1, control 2,
// alt 4, super 8, and keysym is the key's X keysym (lower-case letter keysyms, e.g. KeyK
// 0x6B, F1 0xFFBE). It depends only on the modifiers and the key, so it is the same in every
// run and for every spelling of the same shortcut; it stays below 2^53, exact in JavaScript.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pavrin_lib::shell {

enum ShortcutModifier : std::uint8_t {
  kShortcutShift = 1,
  kShortcutControl = 2,
  kShortcutAlt = 4,
  kShortcutSuper = 8,
};

struct Shortcut {
  std::uint8_t modifiers = 0;  // ShortcutModifier bits
  std::string_view code;       // KeyboardEvent.code name, from the key table
  std::uint32_t keysym = 0;    // X keysym of the key

  std::string text() const;
  std::uint64_t id() const;
  friend bool operator==(const Shortcut& a, const Shortcut& b) {
    return a.modifiers == b.modifiers && a.keysym == b.keysym;
  }
};

// Fails with a sentence naming the offending part of the text.
std::expected<Shortcut, std::string> parse_shortcut(std::string_view text);

}  // namespace pavrin_lib::shell
