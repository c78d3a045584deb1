// Text rules for window titles and program paths: lossy UTF-8, white space, sort keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_info.hpp"

namespace pavrin_lib::platform {

inline constexpr std::string_view kUntitledWindowTitle = "（无标题窗口）";

// Each invalid sequence becomes U+FFFD, one per maximal subpart (Unicode's recommended practice).
std::string decode_utf8_lossy(std::string_view bytes);

// Lossy decoding with trailing U+0000 characters removed, as titles are read.
std::string decode_title_bytes(std::string_view bytes);

// True for the empty text and for text made only of White_Space characters.
bool is_blank(std::string_view utf8);

// The title to show: kUntitledWindowTitle for blank titles, otherwise the title unchanged.
std::string displayed_title(std::string decoded);

// Full Unicode lower-case mapping of the title, as UTF-8 bytes.
std::string title_sort_key(std::string_view utf8);

// Stable sort by title_sort_key compared as bytes.
void sort_by_title(std::vector<WindowInfo>& windows);

}  // namespace pavrin_lib::platform
