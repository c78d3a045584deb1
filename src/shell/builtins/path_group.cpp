// The "path" group: base directories of the user and the application, and path string rules.
#include <glib.h>

#include "shell/core/shell_core.hpp"
#include "shell/builtins/base_directory.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/core/gobject_ptr.hpp"
#include "shell/builtins/path_text.hpp"
#include "shell/builtins/page_resources.hpp"

namespace pavrin_lib::shell {

namespace {

constexpr std::string_view kGroup = "path";

std::optional<std::string> special(GUserDirectory which) {
  const char* path = g_get_user_special_dir(which);
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

// GLib applies the XDG rules (environment first, then the defaults under the home directory)
// and reads user-dirs.dirs for the special folders.
UserDirectories user_directories() {
  UserDirectories dirs;
  dirs.home = g_get_home_dir();
  dirs.data = g_get_user_data_dir();
  dirs.config = g_get_user_config_dir();
  dirs.cache = g_get_user_cache_dir();
  // GLib falls back to the cache directory without XDG_RUNTIME_DIR; no runtime directory is
  // better than one that is not private to the session.
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) dirs.runtime = runtime;
  dirs.temp = g_get_tmp_dir();
  dirs.download = special(G_USER_DIRECTORY_DOWNLOAD);
  dirs.picture = special(G_USER_DIRECTORY_PICTURES);
  dirs.document = special(G_USER_DIRECTORY_DOCUMENTS);
  dirs.desktop = special(G_USER_DIRECTORY_DESKTOP);
  dirs.music = special(G_USER_DIRECTORY_MUSIC);
  dirs.video = special(G_USER_DIRECTORY_VIDEOS);
  dirs.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  dirs.templates = special(G_USER_DIRECTORY_TEMPLATES);
  return dirs;
}

std::string current_directory() {
  GCharPtr cwd(g_get_current_dir());
  return cwd ? std::string(cwd.get()) : std::string("/");
}

CommandResult resolve_directory(CallContext& call, const Args& args) {
  auto name = args.string("directory");
  if (!name) return std::unexpected(name.error());
  auto which = base_directory_named(*name);
  if (!which) return std::unexpected(which.error());
  auto base = resolve_base_directory(*which, user_directories(), call.core.config().identifier);
  if (!base) return std::unexpected(base.error());
  auto below = optional_string(args, "path");
  if (!below) return std::unexpected(below.error());
  if (!*below) return Json(*base);
  if (path_is_absolute(**below)) return std::unexpected(std::string("参数“path”应为相对路径。"));
  return Json(join_paths({*base, **below}));
}

CommandResult resolve(CallContext&, const Args& args) {
  auto parts = args.strings("paths");
  if (!parts) return std::unexpected(parts.error());
  return Json(resolve_paths(*parts, current_directory()));
}

CommandResult join(CallContext&, const Args& args) {
  auto parts = args.strings("paths");
  if (!parts) return std::unexpected(parts.error());
  return Json(join_paths(*parts));
}

// The operations on one "path" argument whose answer is a function of it alone.
template <auto rule>
CommandResult on_path(CallContext&, const Args& args) {
  auto path = args.string("path");
  if (!path) return std::unexpected(path.error());
  return Json(rule(*path));
}

CommandResult basename(CallContext&, const Args& args) {
  auto path = args.string("path");
  if (!path) return std::unexpected(path.error());
  auto ext = optional_string(args, "ext");
  if (!ext) return std::unexpected(ext.error());
  return Json(*ext ? path_basename(*path, **ext) : path_basename(*path));
}

const Operation kOperations[] = {
    {"resolve_directory", true, resolve_directory},
    {"resolve", true, resolve},
    {"normalize", true, on_path<normalize_path>},
    {"join", true, join},
    {"dirname", true, on_path<path_dirname>},
    {"extname", true, on_path<path_extname>},
    {"basename", true, basename},
    {"is_absolute", true, on_path<path_is_absolute>},
};

}  // namespace

OperationGroup path_group() { return {kGroup, kOperations}; }

}  // namespace pavrin_lib::shell
