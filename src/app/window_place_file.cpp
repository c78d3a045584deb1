// The main window's place file: its JSON form, where it lives, and reading and replacing it.
#include "app/window_place_file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <nlohmann/json.hpp>

#include "app/compiled_config.hpp"
#include "os/private_files.hpp"

namespace pavrin_lib::app {

namespace {

using Json = nlohmann::json;

// Far beyond any screen, yet small enough that sums of them stay within an int.
constexpr int kFarthest = 1 << 20;
// The longest text for a place that passes sane() is 105 bytes, with six values of seven digits
// and two minus signs, so this leaves ample room.
constexpr std::size_t kFileSizeLimit = 4096;

std::string folder() { return std::string(kIdentifier); }

// Both parse_window_place and write_window_place ask this, so no place is written that a later
// read would refuse. The bounds are exclusive: x = -1048575 passes and -1048576 does not, and a
// size of 0 fails. A frame smaller than its content also fails, such as width 800 with frame_width
// 790.
bool sane(const shell::WindowPlace& place) {
  const std::array positions{place.x, place.y};
  const std::array sizes{place.width, place.height, place.frame_width, place.frame_height};
  return std::ranges::all_of(positions, [](int value) { return value > -kFarthest && value < kFarthest; }) &&
         std::ranges::all_of(sizes, [](int value) { return value > 0 && value < kFarthest; }) &&
         place.frame_width >= place.width && place.frame_height >= place.height;
}

}  // namespace

// The keys must match those in parse_window_place, which refuses a text that lacks one of them.
// Nothing is checked here; write_window_place does that first.
std::string window_place_text(const shell::WindowPlace& place) {
  return Json{{"x", place.x},
              {"y", place.y},
              {"width", place.width},
              {"height", place.height},
              {"frame_width", place.frame_width},
              {"frame_height", place.frame_height}}
      .dump();
}

std::optional<shell::WindowPlace> parse_window_place(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value. That is no object, so the
  // next check refuses it along with arrays and bare numbers.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  shell::WindowPlace place;
  // Pairs each key with the address of its field, so the loop fills place directly.
  const std::array<std::pair<const char*, int*>, 6> fields{{{"x", &place.x},
                                                            {"y", &place.y},
                                                            {"width", &place.width},
                                                            {"height", &place.height},
                                                            {"frame_width", &place.frame_width},
                                                            {"frame_height", &place.frame_height}}};
  for (const auto& [key, value] : fields) {
    const auto found = json.find(key);
    // A missing key, 12.0 and "12" are all refused; unknown extra keys are ignored.
    if (found == json.end() || !found->is_number_integer()) return std::nullopt;
    // Read as a double first: a number beyond 64 bits would wrap into range.
    const auto number = found->get<double>();
    // Checked before the cast, which therefore always fits an int.
    if (number <= -kFarthest || number >= kFarthest) return std::nullopt;
    *value = static_cast<int>(found->get<std::int64_t>());
  }
  // The loop tests only the distance from zero, so a width of -5 gets this far.
  if (!sane(place)) return std::nullopt;
  return place;
}

std::optional<shell::WindowPlace> read_window_place() {
  const auto base = os::state_base_directory();
  if (!base) return std::nullopt;
  const auto text = os::read_private_file(*base, folder(), kWindowPlaceFileName, kFileSizeLimit);
  if (!text) return std::nullopt;
  return parse_window_place(*text);
}

void write_window_place(const shell::WindowPlace& place) {
  const auto base = os::state_base_directory();
  // The place is tested before make_folders, so a refused one creates no folder and leaves an
  // earlier file as it was.
  if (!base || !sane(place) || !os::make_folders(*base)) return;
  auto directory = os::open_private_directory(*base, folder());
  if (!directory) return;
  (void)os::replace_file(directory->get(), *base + "/" + folder(), kWindowPlaceFileName, window_place_text(place));
}

}  // namespace pavrin_lib::app
