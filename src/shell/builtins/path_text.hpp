// POSIX path strings taken apart and put together without touching the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavrin_lib::shell {

// "." and empty segments dropped, ".." folded into its parent; a relative path keeps the ".."
// it cannot fold, an absolute one drops them at the root. No trailing '/' except for "/";
// an empty result is ".".
std::string normalize_path(std::string_view path);

// The parts joined with '/' and normalised; empty parts are skipped, an absolute part does
// not restart the path.
std::string join_paths(const std::vector<std::string>& parts);

// Like a series of `cd`s from `current_directory`: the last absolute part restarts the path,
// the result is absolute and normalised.
std::string resolve_paths(const std::vector<std::string>& parts, std::string_view current_directory);

// The parent ("." for a bare name, "/" for the root); trailing '/' are ignored.
std::string path_dirname(std::string_view path);

// The last segment, trailing '/' ignored; `suffix` is cut off its end when it is a proper suffix.
std::string path_basename(std::string_view path, std::optional<std::string_view> suffix = std::nullopt);

// From the last '.' of the last segment: "" when there is none except those starting it.
std::string path_extname(std::string_view path);

bool path_is_absolute(std::string_view path);

}  // namespace pavrin_lib::shell
