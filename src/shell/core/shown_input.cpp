// Cutting and escaping caller input for answers, one UTF-8 character at a time.
#include "shell/core/shown_input.hpp"

#include <glib.h>

namespace pavrin_lib::shell {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_hex(std::string& out, std::string_view prefix, unsigned value) {
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

void append_control(std::string& out, gunichar code) {
  switch (code) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: append_hex(out, "\\u00", code);
  }
}

}  // namespace

std::string shown_input(std::string_view input) {
  std::string out;
  std::size_t characters = 0;
  while (!input.empty()) {
    if (characters == kShownInputCharacters) {
      out += "…";
      break;
    }
    // GLib refuses overlong forms, surrogates and code points past Unicode. It also refuses NUL,
    // which is a control character like any other here, so ASCII is taken as it is.
    const auto lead = static_cast<unsigned char>(input.front());
    const gunichar code =
        lead < 0x80 ? lead : g_utf8_get_char_validated(input.data(), static_cast<gssize>(input.size()));
    if (code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) {
      append_hex(out, "\\x", lead);
      input.remove_prefix(1);
    } else {
      const auto length = static_cast<std::size_t>(g_unichar_to_utf8(code, nullptr));
      if (g_unichar_iscntrl(code)) {
        append_control(out, code);
      } else {
        out += input.substr(0, length);
      }
      input.remove_prefix(length);
    }
    ++characters;
  }
  return out;
}

}  // namespace pavrin_lib::shell
