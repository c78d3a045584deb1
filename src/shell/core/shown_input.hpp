// What an answer repeats of the caller's input: cut short, with control characters shown escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavrin_lib::shell {

// Longer input is cut after this many characters and ends in "…".
inline constexpr std::size_t kShownInputCharacters = 64;

// Control characters (C0, DEL, C1) are written as \n, \t, \r or \u00XX, bytes that are not UTF-8
// as \xNN; everything else stays as it came. The result is valid UTF-8 of at most a few hundred bytes.
std::string shown_input(std::string_view input);

}  // namespace pavrin_lib::shell
