// Cutting and escaping caller input for answers, one UTF-8 character at a time.
#include "shell/core/shown_input.hpp"

#include <cstdint>

namespace pavrin_lib::shell {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
std::size_t sequence_length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are not UTF-8.
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool is_c1_control(std::string_view character) {
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
         static_cast<unsigned char>(character[1]) < 0xA0;
}

void append_escaped(std::string& out, std::string_view character) {
  const auto code = character.size() == 1 ? static_cast<unsigned char>(character[0])
                                          : static_cast<unsigned char>(character[1]);  // C1: 0x80..0x9F
  switch (code) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default:
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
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
    const std::size_t length = sequence_length(input);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(input[0]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      input.remove_prefix(1);
    } else {
      const std::string_view character = input.substr(0, length);
      const auto first = static_cast<unsigned char>(character[0]);
      if ((length == 1 && (first < 0x20 || first == 0x7F)) || is_c1_control(character)) {
        append_escaped(out, character);
      } else {
        out += character;
      }
      input.remove_prefix(length);
    }
    ++characters;
  }
  return out;
}

}  // namespace pavrin_lib::shell
