// Icons turned into PNG data URLs the page can show: window pixels and themed application icons.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace pavrin_lib::shell {

// Non-premultiplied 0xAARRGGBB pixels, scaled to fit size × size.
std::optional<std::string> argb_icon_data_url(std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint32_t> argb, std::uint32_t size);

// An icon as GIO serialises it (a theme name, several names, or a file), looked up in the
// desktop's icon theme at size; none when the theme has no such icon.
std::optional<std::string> themed_icon_data_url(const std::string& icon, std::uint32_t size);

// One application's icon serves all of its windows, so each icon is drawn once per size, and
// drawn again after the icon theme changes. Lives on the UI thread.
class ThemedIconImages {
 public:
  ThemedIconImages();
  ~ThemedIconImages();
  ThemedIconImages(const ThemedIconImages&) = delete;
  ThemedIconImages& operator=(const ThemedIconImages&) = delete;

  std::optional<std::string> data_url(const std::string& icon, std::uint32_t size);

 private:
  struct ThemeWatch;
  std::map<std::pair<std::string, std::uint32_t>, std::optional<std::string>> drawn_;
  std::unique_ptr<ThemeWatch> watch_;
};

}  // namespace pavrin_lib::shell
