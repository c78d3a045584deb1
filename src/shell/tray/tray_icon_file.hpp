// The tray icon as a PNG file in a private directory of ours, for hosts that take a file.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::shell {

// PNG bytes of the RGBA image; fails for an image whose size and pixel data disagree.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);

// XDG_RUNTIME_DIR when set, else the temporary directory.
std::string tray_icon_base_directory();

// Writes `bytes` as `base/folder/file_name` and returns that path. The folder is made with
// mode 0700 and used only when it is a real directory (not a link) owned by us; the file is
// written under a fresh temporary name (O_EXCL, O_NOFOLLOW) and renamed into place, so no link
// or file planted by someone else is ever followed or written through.
std::expected<std::string, std::string> write_tray_icon_file(const std::string& base, std::string_view folder,
                                                             std::string_view file_name,
                                                             std::span<const std::uint8_t> bytes);

// Removes a file that write_tray_icon_file made; failures are ignored.
void remove_tray_icon_file(const std::string& path);

}  // namespace pavrin_lib::shell
