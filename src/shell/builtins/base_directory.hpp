// The named base directories a page may ask for, resolved from the user's directories.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pavrin_lib::shell {

enum class BaseDirectory {
  Home, Data, Config, Cache, LocalData, Runtime, Temp,
  Download, Picture, Document, Desktop, Music, Video, Public, Template,
  AppData, AppConfig, AppCache, AppLocalData, AppLog,
};

// The user's directories as the desktop defines them (XDG base and user directories); a
// directory the user does not have is empty.
struct UserDirectories {
  std::string home;
  std::string data;     // XDG_DATA_HOME
  std::string config;   // XDG_CONFIG_HOME
  std::string cache;    // XDG_CACHE_HOME
  std::optional<std::string> runtime;  // XDG_RUNTIME_DIR
  std::string temp;
  // user-dirs.dirs entries
  std::optional<std::string> download, picture, document, desktop, music, video, public_share, templates;
};

// Names as the page writes them: "home", "local_data", "app_log", ...
std::expected<BaseDirectory, std::string> base_directory_named(std::string_view name);

// The directory's path; the application's own directories are its identifier's folder in the
// data, config and cache directories, and "logs" in its local data folder.
std::expected<std::string, std::string> resolve_base_directory(BaseDirectory which, const UserDirectories& dirs,
                                                               std::string_view identifier);

}  // namespace pavrin_lib::shell
