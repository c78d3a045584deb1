// Parsing of shortcut texts against the table of KeyboardEvent.code names and X keysyms.
#include "shell/shortcut_text/syntax.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "shell/core/shown_input.hpp"

namespace pavrin_lib::shell {

namespace {

// Turns shortcut texts into modifier bits plus an X keysym, and back into one canonical text and
// number. parse_shortcut splits the text at "+", tries each token first as a modifier and then as
// a key from the table, and reports the first token that does not fit. For "ctrl+shift+k" the bits
// grow from 2 to 3 and the key becomes KeyK, so text() gives "shift+control+KeyK". Spellings that
// differ only in case, modifier order or short names therefore end up equal.
struct KeyName {
  std::string_view code;
  std::uint32_t keysym;
};

// Keysym values are those of X11/keysymdef.h and XF86keysym.h; kept as numbers so that this
// pure part needs no X headers.
constexpr auto kKeys = std::to_array<KeyName>({
    {"KeyA", 0x61}, {"KeyB", 0x62}, {"KeyC", 0x63}, {"KeyD", 0x64}, {"KeyE", 0x65},
    {"KeyF", 0x66}, {"KeyG", 0x67}, {"KeyH", 0x68}, {"KeyI", 0x69}, {"KeyJ", 0x6a},
    {"KeyK", 0x6b}, {"KeyL", 0x6c}, {"KeyM", 0x6d}, {"KeyN", 0x6e}, {"KeyO", 0x6f},
    {"KeyP", 0x70}, {"KeyQ", 0x71}, {"KeyR", 0x72}, {"KeyS", 0x73}, {"KeyT", 0x74},
    {"KeyU", 0x75}, {"KeyV", 0x76}, {"KeyW", 0x77}, {"KeyX", 0x78}, {"KeyY", 0x79},
    {"KeyZ", 0x7a},
    {"Digit0", 0x30}, {"Digit1", 0x31}, {"Digit2", 0x32}, {"Digit3", 0x33}, {"Digit4", 0x34},
    {"Digit5", 0x35}, {"Digit6", 0x36}, {"Digit7", 0x37}, {"Digit8", 0x38}, {"Digit9", 0x39},
    {"F1", 0xffbe}, {"F2", 0xffbf}, {"F3", 0xffc0}, {"F4", 0xffc1}, {"F5", 0xffc2},
    {"F6", 0xffc3}, {"F7", 0xffc4}, {"F8", 0xffc5}, {"F9", 0xffc6}, {"F10", 0xffc7},
    {"F11", 0xffc8}, {"F12", 0xffc9}, {"F13", 0xffca}, {"F14", 0xffcb}, {"F15", 0xffcc},
    {"F16", 0xffcd}, {"F17", 0xffce}, {"F18", 0xffcf}, {"F19", 0xffd0}, {"F20", 0xffd1},
    {"F21", 0xffd2}, {"F22", 0xffd3}, {"F23", 0xffd4}, {"F24", 0xffd5},
    {"Space", 0x20}, {"Escape", 0xff1b}, {"Enter", 0xff0d}, {"Tab", 0xff09},
    {"Backspace", 0xff08},
    {"ArrowUp", 0xff52}, {"ArrowDown", 0xff54}, {"ArrowLeft", 0xff51}, {"ArrowRight", 0xff53},
    {"Home", 0xff50}, {"End", 0xff57}, {"PageUp", 0xff55}, {"PageDown", 0xff56},
    {"Insert", 0xff63}, {"Delete", 0xffff},
    {"Minus", 0x2d}, {"Equal", 0x3d}, {"BracketLeft", 0x5b}, {"BracketRight", 0x5d},
    {"Backslash", 0x5c}, {"Semicolon", 0x3b}, {"Quote", 0x27}, {"Backquote", 0x60},
    {"Comma", 0x2c}, {"Period", 0x2e}, {"Slash", 0x2f},
    {"Numpad0", 0xffb0}, {"Numpad1", 0xffb1}, {"Numpad2", 0xffb2}, {"Numpad3", 0xffb3},
    {"Numpad4", 0xffb4}, {"Numpad5", 0xffb5}, {"Numpad6", 0xffb6}, {"Numpad7", 0xffb7},
    {"Numpad8", 0xffb8}, {"Numpad9", 0xffb9},
    {"NumpadAdd", 0xffab}, {"NumpadSubtract", 0xffad}, {"NumpadMultiply", 0xffaa},
    {"NumpadDivide", 0xffaf}, {"NumpadDecimal", 0xffae}, {"NumpadEnter", 0xff8d},
    {"NumpadEqual", 0xffbd},
    {"PrintScreen", 0xff61}, {"Pause", 0xff13}, {"ContextMenu", 0xff67},
    {"AudioVolumeUp", 0x1008ff13}, {"AudioVolumeDown", 0x1008ff11},
    {"AudioVolumeMute", 0x1008ff12}, {"MediaPlayPause", 0x1008ff14}, {"MediaStop", 0x1008ff15},
    {"MediaTrackNext", 0x1008ff17}, {"MediaTrackPrevious", 0x1008ff16},
});

// Changes only ASCII letters and ignores the locale; bytes of multi-byte characters pass through
// unchanged and must match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Each name maps to a single bit, which lets parse_shortcut detect repeats with a bitwise and:
// "ctrl" and "control" both give 2.
std::optional<std::uint8_t> modifier_named(std::string_view token) {
  if (equals_ignoring_case(token, "shift")) return kShortcutShift;
  if (equals_ignoring_case(token, "control") || equals_ignoring_case(token, "ctrl")) return kShortcutControl;
  if (equals_ignoring_case(token, "alt")) return kShortcutAlt;
  if (equals_ignoring_case(token, "super")) return kShortcutSuper;
  return std::nullopt;
}

std::optional<KeyName> key_named(std::string_view token) {
  // Single characters index the table directly, so its first 26 entries must stay A to Z and the
  // next ten 0 to 9. "k" gives index 10, KeyK; "7" gives 26 + 7 = 33, Digit7. Other single
  // characters, such as "-", are refused; that key is spelled "Minus".
  if (token.size() == 1) {
    char c = ascii_lower(token[0]);
    if (c >= 'a' && c <= 'z') return kKeys[static_cast<std::size_t>(c - 'a')];
    if (c >= '0' && c <= '9') return kKeys[26 + static_cast<std::size_t>(c - '0')];
    return std::nullopt;
  }
  auto found = std::ranges::find_if(kKeys, [&](const KeyName& k) { return equals_ignoring_case(k.code, token); });
  if (found == kKeys.end()) return std::nullopt;
  return *found;
}

// Keeps empty pieces so that the parser can refuse them: "ctrl++a" gives "ctrl", "", "a", and "a+"
// gives "a", "". An empty text gives one empty token, not none. The views point into the given
// text.
std::vector<std::string_view> split_plus(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    std::size_t plus = text.find('+', start);
    tokens.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) return tokens;
    start = plus + 1;
  }
}

// The problem is passed without a final full stop, since one is added here.
std::string invalid(std::string_view text, std::string_view problem) {
  return "快捷键“" + shown_input(text) + "”无效：" + std::string(problem) + "。";
}

}  // namespace

std::string Shortcut::text() const {
  std::string out;
  if (modifiers & kShortcutShift) out += "shift+";
  if (modifiers & kShortcutControl) out += "control+";
  if (modifiers & kShortcutAlt) out += "alt+";
  if (modifiers & kShortcutSuper) out += "super+";
  out += code;
  return out;
}

// Widened to 64 bits before the shift, because a shift by 32 would overflow int. Control with KeyK
// gives 2 * 2^32 + 0x6b = 8589934699.
std::uint64_t Shortcut::id() const { return (std::uint64_t{modifiers} << 32) | keysym; }

std::expected<Shortcut, std::string> parse_shortcut(std::string_view text) {
  Shortcut shortcut;
  std::optional<KeyName> key;
  for (std::string_view token : split_plus(text)) {
    if (token.empty()) return std::unexpected(invalid(text, "两个“+”号之间是空的"));
    // Tested before the modifier lookup, so the key must come last: "KeyA+ctrl" fails here
    // although "ctrl" is a valid modifier.
    if (key) return std::unexpected(invalid(text, "键“" + std::string(key->code) + "”之后不能再有内容"));
    if (auto modifier = modifier_named(token)) {
      // "ctrl+control+KeyA" is a slip, not a combination of its own.
      if (shortcut.modifiers & *modifier) {
        return std::unexpected(invalid(text, "修饰键“" + shown_input(token) + "”重复出现"));
      }
      shortcut.modifiers |= *modifier;
      continue;
    }
    key = key_named(token);
    if (!key) return std::unexpected(invalid(text, "没有名为“" + shown_input(token) + "”的键"));
  }
  // Reached without a key when the text holds modifiers alone, such as "ctrl+shift".
  if (!key) return std::unexpected(invalid(text, "修饰键之后缺少按键"));
  // This view points at a string literal of the table, not into the parsed text, so the shortcut
  // stays valid after the text is gone.
  shortcut.code = key->code;
  shortcut.keysym = key->keysym;
  return shortcut;
}

}  // namespace pavrin_lib::shell
