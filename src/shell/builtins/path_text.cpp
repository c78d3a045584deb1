// Path string rules: segments split on '/', folded and joined again.
#include "shell/builtins/path_text.hpp"

namespace pavrin_lib::shell {

namespace {

std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize_path(std::string_view path) {
  const bool absolute = path_is_absolute(path);
  std::vector<std::string_view> kept;
  for (std::string_view segment : segments(path)) {
    if (segment == ".") continue;
    if (segment == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(segment);
      }
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out.append(kept[i]);
  }
  return out.empty() ? "." : out;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string resolve_paths(const std::vector<std::string>& parts, std::string_view current_directory) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    if (path_is_absolute(*it)) return normalize_path(resolved);
  }
  std::string base(current_directory);
  return normalize_path(resolved.empty() ? base : base + "/" + resolved);
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = without_trailing_slashes(path);
  if (path == "/") return "/";
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view parent = without_trailing_slashes(path.substr(0, slash));
  return parent.empty() ? "/" : std::string(parent);
}

std::string path_basename(std::string_view path, std::optional<std::string_view> suffix) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (suffix && !suffix->empty() && name.size() > suffix->size() && name.ends_with(*suffix)) {
    name.remove_suffix(suffix->size());
  }
  return std::string(name);
}

std::string path_extname(std::string_view path) {
  std::string name = path_basename(path);
  // Dots that start the name belong to it (".bashrc", "..").
  std::size_t first = name.find_first_not_of('.');
  std::size_t dot = name.rfind('.');
  if (first == std::string::npos || dot == std::string::npos || dot < first) return "";
  return name.substr(dot);
}

}  // namespace pavrin_lib::shell
