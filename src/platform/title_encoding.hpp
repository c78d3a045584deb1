// Decoding of the legacy text encodings that WM_NAME may carry: ISO 8859-1 STRING and COMPOUND_TEXT.
#pragma once

#include <string>
#include <string_view>

namespace pavrin_lib::platform {

// A STRING property: ISO 8859-1, every byte one character.
std::string decode_latin1(std::string_view bytes);

// A COMPOUND_TEXT property (ISO 2022 as the X Consortium's Compound Text profile uses it): ASCII and the
// ISO 8859 right halves, the 94x94 sets GB 2312, JIS X 0208 and KS C 5601 in either half, JIS X 0201,
// the UTF-8 segments ESC % G ... ESC % @, and extended segments of an encoding ICU knows. Bytes that
// no designated set can represent become U+FFFD.
std::string decode_compound_text(std::string_view bytes);

}  // namespace pavrin_lib::platform
