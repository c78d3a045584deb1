// The main window's place kept between runs: a small file in the program's folder of the user's
// state directory ($XDG_STATE_HOME).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::app {

inline constexpr std::string_view kWindowPlaceFileName = "main-window.json";

std::string window_place_text(const shell::WindowPlace& place);
// None unless the text is a whole place of sane numbers.
std::optional<shell::WindowPlace> parse_window_place(std::string_view text);

// None when there is no kept place, or the file is not ours or not a place.
std::optional<shell::WindowPlace> read_window_place();
// A place that cannot be written is not kept: the window opens at its default place next time.
void write_window_place(const shell::WindowPlace& place);

}  // namespace pavrin_lib::app
