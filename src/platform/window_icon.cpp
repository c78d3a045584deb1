// Decoding of WM_CLASS, _NET_WM_ICON and desktop-file hint values, kept free of the X server so it can be checked alone.
#include <algorithm>

#include "platform/window_details.hpp"

namespace pavrin_lib::platform {

namespace {

// A side beyond this is no icon but a broken property.
constexpr std::uint32_t kLargestIconSide = 4096;

}  // namespace

// Walks the records in order, each a width, a height and then width × height pixels, and remembers
// only where the best one's pixels start. The pixels are copied once, for the winner, after the
// walk.
std::optional<WindowIcon> nearest_window_icon(std::span<const std::uint32_t> items, std::uint32_t size) {
  std::optional<std::pair<std::size_t, WindowIcon>> best;  // offset of the pixels, width, height
  std::size_t at = 0;
  // The subtraction cannot wrap, because at moves past pixels only after they are known to be
  // there. Fewer than two items left cannot hold another header.
  while (items.size() - at >= 2) {
    const std::uint32_t width = items[at];
    const std::uint32_t height = items[at + 1];
    at += 2;
    // A wrong size hides where the next record would start, so the walk ends here; a picture
    // already chosen is still returned.
    if (width == 0 || height == 0 || width > kLargestIconSide || height > kLargestIconSide) break;
    // Widened before multiplying, so the product is computed in size_t.
    const std::size_t count = std::size_t{width} * height;
    if (items.size() - at < count) break;
    const std::uint32_t side = std::max(width, height);
    // For size 32 and sides 16, 64, 48: 16 is taken as the first, 64 replaces it by reaching 32,
    // and 48 replaces 64 by being the smaller that does. On equal sides the earlier picture stays.
    const bool better = [&] {
      if (!best) return true;
      const std::uint32_t best_side = std::max(best->second.width, best->second.height);
      if (side >= size && best_side >= size) return side < best_side;
      if (side >= size) return true;
      if (best_side >= size) return false;
      return side > best_side;
    }();
    if (better) best = {at, WindowIcon{width, height, {}}};
    at += count;
  }
  if (!best) return std::nullopt;
  WindowIcon icon = std::move(best->second);
  const auto pixels = items.subspan(best->first, std::size_t{icon.width} * icon.height);
  icon.argb.assign(pixels.begin(), pixels.end());
  return icon;
}

std::optional<WindowClass> parse_window_class(std::string_view bytes) {
  const auto end = bytes.find('\0');
  WindowClass out;
  out.instance = std::string(bytes.substr(0, end));
  // Without a zero byte the whole text is the instance and the class stays empty.
  if (end != std::string_view::npos) {
    auto rest = bytes.substr(end + 1);
    out.class_name = std::string(rest.substr(0, rest.find('\0')));
  }
  if (out.instance.empty() && out.class_name.empty()) return std::nullopt;
  return out;
}

std::string desktop_id_from_hint(std::string_view hint) {
  // The cuts go from the outside in: "/usr/share/applications/foo.desktop" loses its folders, then
  // its suffix, and gives "foo".
  hint = hint.substr(0, hint.find('\0'));
  if (const auto slash = hint.rfind('/'); slash != std::string_view::npos) hint.remove_prefix(slash + 1);
  if (hint.ends_with(".desktop")) hint.remove_suffix(8);
  const auto blank = hint.find_first_not_of(" \t\n");
  return blank == std::string_view::npos ? std::string() : std::string(hint);
}

}  // namespace pavrin_lib::platform
