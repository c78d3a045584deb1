// What the page shows beside a window's title: its class, kind, icon and the application it names, read from the X server.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/window_id.hpp"

namespace pavrin_lib::platform {

// WM_CLASS: the instance name (first) and the class name (second).
struct WindowClass {
  std::string instance;
  std::string class_name;
  bool operator==(const WindowClass&) const = default;
};

// One picture of _NET_WM_ICON: width × height pixels, each 0xAARRGGBB, rows top to bottom.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> argb;
  bool operator==(const WindowIcon&) const = default;
};

struct WindowDetails {
  WindowId window = 0;
  std::optional<WindowClass> window_class;
  // _NET_WM_WINDOW_TYPE's first atom without its prefix, in lower case ("normal", "dialog"); empty when unset.
  std::string window_type;
  // _NET_WM_ICON's picture nearest the size asked, else the WM_HINTS icon pixmap's.
  std::optional<WindowIcon> icon;
  // The desktop entries the window names itself as desktop ids without ".desktop", strongest first:
  // _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE, _BAMF_DESKTOP_FILE (toolkits set them so that
  // task lists need not guess).
  std::vector<std::string> desktop_ids;
  std::uint32_t process_id = 0;
  std::string program_path;
};

// Larger icon properties are cut here, so one window costs at most this much to read: a 256 × 256
// picture and the smaller ones that usually come with it.
inline constexpr std::uint32_t kWindowIconLongLength = 96 * 1024;

// Picks from a _NET_WM_ICON value the picture nearest to size (the smallest not under it, else the
// largest); pictures whose announced pixels are missing or absurd are skipped.
std::optional<WindowIcon> nearest_window_icon(std::span<const std::uint32_t> items, std::uint32_t size);

// WM_CLASS bytes: two NUL-terminated texts; none when the instance and class are both missing.
std::optional<WindowClass> parse_window_class(std::string_view bytes);

// A desktop id from a window's hint: a path's file name, without ".desktop"; empty for a blank hint.
std::string desktop_id_from_hint(std::string_view hint);

}  // namespace pavrin_lib::platform
