// Mapping base directory names to the user's directories and the application's own folders.
#include "shell/builtins/base_directory.hpp"

#include <array>
#include <utility>

#include "shell/builtins/path_text.hpp"
#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"

namespace pavrin_lib::shell {

namespace {

// Translates a page's directory name to an enum value, then that value to a path taken from
// UserDirectories. One table serves both directions: base_directory_named looks names up, and
// name_of finds the name again for error texts. The application's own folders are built on the
// data, config and cache directories, and an error at any step is handed on unchanged. The array
// size must match the rows: spare entries would be zero-filled, making an empty name resolve to
// Home.
constexpr std::array<std::pair<std::string_view, BaseDirectory>, 20> kNames{{
    {"home", BaseDirectory::Home},
    {"data", BaseDirectory::Data},
    {"config", BaseDirectory::Config},
    {"cache", BaseDirectory::Cache},
    {"local_data", BaseDirectory::LocalData},
    {"runtime", BaseDirectory::Runtime},
    {"temp", BaseDirectory::Temp},
    {"download", BaseDirectory::Download},
    {"picture", BaseDirectory::Picture},
    {"document", BaseDirectory::Document},
    {"desktop", BaseDirectory::Desktop},
    {"music", BaseDirectory::Music},
    {"video", BaseDirectory::Video},
    {"public", BaseDirectory::Public},
    {"template", BaseDirectory::Template},
    {"app_data", BaseDirectory::AppData},
    {"app_config", BaseDirectory::AppConfig},
    {"app_cache", BaseDirectory::AppCache},
    {"app_local_data", BaseDirectory::AppLocalData},
    {"app_log", BaseDirectory::AppLog},
}};

std::string_view name_of(BaseDirectory which) {
  for (const auto& [name, value] : kNames) {
    if (value == which) return name;
  }
  // Reached only for a value that has no row in kNames.
  return "?";
}

// An unset directory and an empty one are the same failure, so callers never receive an empty
// path. Only the text is tested, not whether the directory exists on disk.
std::expected<std::string, std::string> present(BaseDirectory which, const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::unexpected(cat("用户没有 ", name_of(which), " 目录。"));
  return *path;
}

// Wraps the plain string so that required and optional fields share one emptiness test.
std::expected<std::string, std::string> present(BaseDirectory which, const std::string& path) {
  return present(which, std::optional<std::string>(path));
}

// An identifier becomes one folder name, never a path of its own.
std::expected<std::string, std::string> app_folder(std::expected<std::string, std::string> base,
                                                   std::string_view identifier) {
  // The base's own error wins over a bad identifier, so a user without a data directory is told
  // about that first.
  if (!base) return base;
  // "a/b" would make two levels, ".." would climb out of the base, and "." or an empty identifier
  // would name the base itself.
  if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string_view::npos) {
    return std::unexpected(cat("应用程序标识“", shown_input(identifier), "”不能用作文件夹名。"));
  }
  return join_paths({*base, std::string(identifier)});
}

}  // namespace

// The match is exact and case-sensitive: "home" is found, "Home" gets the error that lists every
// known name in table order.
std::expected<BaseDirectory, std::string> base_directory_named(std::string_view name) {
  for (const auto& [known, value] : kNames) {
    if (known == name) return value;
  }
  std::string names;
  for (const auto& [known, value] : kNames) names += cat(names.empty() ? "" : "、", known);
  return std::unexpected(cat("基础目录“", shown_input(name), "”不存在；可用的有 ", names, "。"));
}

std::expected<std::string, std::string> resolve_base_directory(BaseDirectory which, const UserDirectories& dirs,
                                                               std::string_view identifier) {
  switch (which) {
    case BaseDirectory::Home: return present(which, dirs.home);
    // Linux keeps no separate local (non-roaming) data directory.
    case BaseDirectory::Data:
    // Shares the data path but passes its own value on, so an error here names "local_data" when
    // that was asked for.
    case BaseDirectory::LocalData: return present(which, dirs.data);
    case BaseDirectory::Config: return present(which, dirs.config);
    case BaseDirectory::Cache: return present(which, dirs.cache);
    case BaseDirectory::Runtime: return present(which, dirs.runtime);
    case BaseDirectory::Temp: return present(which, dirs.temp);
    case BaseDirectory::Download: return present(which, dirs.download);
    case BaseDirectory::Picture: return present(which, dirs.picture);
    case BaseDirectory::Document: return present(which, dirs.document);
    case BaseDirectory::Desktop: return present(which, dirs.desktop);
    case BaseDirectory::Music: return present(which, dirs.music);
    case BaseDirectory::Video: return present(which, dirs.video);
    case BaseDirectory::Public: return present(which, dirs.public_share);
    case BaseDirectory::Template: return present(which, dirs.templates);
    case BaseDirectory::AppData:
    // Passes Data rather than the requested value, so a missing base is reported as "data", the
    // directory that is really absent.
    case BaseDirectory::AppLocalData: return app_folder(present(BaseDirectory::Data, dirs.data), identifier);
    case BaseDirectory::AppConfig: return app_folder(present(BaseDirectory::Config, dirs.config), identifier);
    case BaseDirectory::AppCache: return app_folder(present(BaseDirectory::Cache, dirs.cache), identifier);
    case BaseDirectory::AppLog: {
      auto folder = app_folder(present(BaseDirectory::Data, dirs.data), identifier);
      // Without this check the next line would dereference a failed result.
      if (!folder) return folder;
      return join_paths({*folder, "logs"});
    }
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return std::unexpected(std::string("未知的基础目录。"));
}

}  // namespace pavrin_lib::shell
