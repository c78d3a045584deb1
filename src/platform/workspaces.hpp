// The window manager's workspaces (EWMH desktops): which one the user is on, what they are called,
// and where an open window is among them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_info.hpp"

namespace pavrin_lib::platform {

// The workspace number of a window shown on every workspace.
inline constexpr std::uint32_t kAllWorkspaces = 0xFFFFFFFF;

struct Workspaces {
  // None when the window manager keeps no workspaces (or says nothing about them).
  std::optional<std::uint32_t> current;
  std::uint32_t count = 0;
  // As many as the window manager named, which may be fewer than `count`.
  std::vector<std::string> names;
  // The window manager marks iconified windows (_NET_WM_STATE_HIDDEN), so a window without that mark
  // is not iconified.
  bool marks_iconified = false;

  // The workspace's name; none when it has no name or an empty one.
  std::optional<std::string> name_of(std::uint32_t workspace) const;
  // Whether a window on this workspace is on one the user is not on.
  bool elsewhere(std::optional<std::uint32_t> workspace) const;
};

// _NET_DESKTOP_NAMES: UTF-8 texts, each ended by a zero byte (the last one's may be missing).
std::vector<std::string> split_desktop_names(std::string_view bytes);

// The record's workspace fields (`desktop`, `desktop_name`), from the window's workspace.
void note_workspace(WindowInfo& info, const Workspaces& workspaces, std::optional<std::uint32_t> workspace);

// Where an open window is. Most window managers unmap the windows of the workspaces not shown, so
// a window that is not viewable may still be open, on another workspace.
//
// Viewable and not iconified: on the screen. Not viewable, but placed by the window manager on a
// workspace the user is not on, in WM_STATE NormalState (or IconicState, which some window managers
// give such windows, where they mark iconified windows with _NET_WM_STATE_HIDDEN), and not
// iconified: elsewhere.
enum class Openness : std::uint8_t { NotOpen, OnScreen, Elsewhere };

}  // namespace pavrin_lib::platform
