// Files only we can reach: a private 0700 folder that must be ours and not a link, files in it
// replaced atomically, and the runtime base directory they live under.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "os/unique_fd.hpp"

namespace pavrin_lib::os {

// $XDG_RUNTIME_DIR when set and absolute; else $TMPDIR when absolute; else /tmp. Never relative.
std::string runtime_base_directory();

// $XDG_STATE_HOME when set and absolute; else $HOME/.local/state; none without an absolute $HOME.
std::optional<std::string> state_base_directory();

// Creates the folder and its missing parents with mode 0700, as the XDG base directories ask for;
// true when a folder is there in the end.
bool make_folders(const std::string& path);

// A name without "/" that is neither empty nor "." nor "..".
bool plain_name(std::string_view name);

// Opens base/folder, creating it with mode 0700 when missing. Refused when it is a link, not a
// directory, or not owned by us; a folder of ours that others may enter is closed to them again.
std::expected<UniqueFd, std::string> open_private_directory(const std::string& base, const std::string& folder);

// The whole of base/folder/name, when the folder and the file are ours and neither is a link, and
// the file is a plain one of at most `limit` bytes; none otherwise. Nothing is created.
std::optional<std::string> read_private_file(const std::string& base, const std::string& folder, std::string_view name,
                                             std::size_t limit);

// Whether a folder opened by open_private_directory has since been removed from its parent.
bool directory_removed(int directory);

// Writes `bytes` as `name` in the opened private directory: under a fresh temporary name
// (O_EXCL, O_NOFOLLOW) first, then renamed over `name`, so readers see the old or the new file
// whole and no link planted there is ever followed. `shown_path` names the folder in messages.
std::expected<void, std::string> replace_file(int directory, const std::string& shown_path, std::string_view name,
                                              std::span<const std::uint8_t> bytes);

inline std::expected<void, std::string> replace_file(int directory, const std::string& shown_path,
                                                     std::string_view name, std::string_view text) {
  return replace_file(directory, shown_path, name,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace pavrin_lib::os
