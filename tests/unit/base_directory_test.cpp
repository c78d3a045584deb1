// Base directory names and their resolution from a given set of user directories.
#include "shell/builtins/base_directory.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pavrin_lib::shell {
namespace {

// Turns a directory name into a path in two steps, base_directory_named and then
// resolve_base_directory, and compares the text with literals. full() gives each test a fresh set
// with every directory filled in, which the error cases then partly empty. resolved() folds both
// steps into one string, so that paths and failures are compared the same way, while unknown names
// are tried on base_directory_named directly.
UserDirectories full() {
  UserDirectories d;
  d.home = "/home/u";
  d.data = "/x/data";
  d.config = "/x/config";
  d.cache = "/x/cache";
  d.runtime = "/run/user/1000";
  d.temp = "/tmp";
  d.download = "/home/u/下载";
  d.picture = "/home/u/Pictures";
  d.document = "/home/u/Documents";
  d.desktop = "/home/u/Desktop";
  d.music = "/home/u/Music";
  d.video = "/home/u/Videos";
  d.public_share = "/home/u/Public";
  d.templates = "/home/u/Templates";
  return d;
}

// Takes only names that exist, since the second step needs the first one's value. The "error: "
// prefix keeps a failure from ever equalling an expected path.
std::string resolved(std::string_view name, const UserDirectories& dirs, std::string_view identifier = "com.zelto.pavrin") {
  auto which = base_directory_named(name);
  EXPECT_TRUE(which) << which.error();
  auto path = resolve_base_directory(*which, dirs, identifier);
  return path ? *path : "error: " + path.error();
}

TEST(BaseDirectory, EveryNameResolves) {
  // The app_ names add the identifier to their base, so app_cache is /x/cache plus
  // com.zelto.pavrin. app_log goes one folder deeper and sits under data, not cache.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"home", "/home/u"},
      {"data", "/x/data"},
      {"local_data", "/x/data"},
      {"config", "/x/config"},
      {"cache", "/x/cache"},
      {"runtime", "/run/user/1000"},
      {"temp", "/tmp"},
      {"download", "/home/u/下载"},
      {"picture", "/home/u/Pictures"},
      {"document", "/home/u/Documents"},
      {"desktop", "/home/u/Desktop"},
      {"music", "/home/u/Music"},
      {"video", "/home/u/Videos"},
      {"public", "/home/u/Public"},
      {"template", "/home/u/Templates"},
      {"app_data", "/x/data/com.zelto.pavrin"},
      {"app_local_data", "/x/data/com.zelto.pavrin"},
      {"app_config", "/x/config/com.zelto.pavrin"},
      {"app_cache", "/x/cache/com.zelto.pavrin"},
      {"app_log", "/x/data/com.zelto.pavrin/logs"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(resolved(name, full()), expected) << name;
}

TEST(BaseDirectory, MissingDirectoriesAreErrorsNamingThem) {
  UserDirectories dirs = full();
  dirs.runtime.reset();
  dirs.music.reset();
  // An empty path counts as missing, just like an unset one.
  dirs.video = "";
  EXPECT_EQ(resolved("runtime", dirs), "error: 用户没有 runtime 目录。");
  EXPECT_EQ(resolved("music", dirs), "error: 用户没有 music 目录。");
  EXPECT_EQ(resolved("video", dirs), "error: 用户没有 video 目录。");
  EXPECT_EQ(resolved("home", dirs), "/home/u");
}

TEST(BaseDirectory, IdentifierIsOneFolderName) {
  // The identifier becomes one path component: joined to /x/config, "../etc" would lead to /x/etc.
  // rfind(…, 0) == 0 tests for the prefix only.
  for (std::string_view identifier : {"", ".", "..", "a/b", "../etc"}) {
    EXPECT_EQ(resolved("app_config", full(), identifier).rfind("error: 应用程序标识“", 0), 0u)
        << identifier;
  }
  UserDirectories dirs = full();
  // A trailing slash on the base must not give a double one in the result.
  dirs.config = "/x/config/";
  EXPECT_EQ(resolved("app_config", dirs), "/x/config/com.zelto.pavrin");
}

TEST(BaseDirectory, UnknownNamesListTheKnownOnes) {
  // Names match exactly: case, camel case and a trailing space all count, and "logs" is only the
  // folder that app_log ends in.
  for (std::string_view name : {"", "Home", "appData", "picture ", "logs"}) {
    auto which = base_directory_named(name);
    ASSERT_FALSE(which) << name;
    EXPECT_NE(which.error().find("”不存在；可用的有 home、data、config"), std::string::npos) << which.error();
  }
}

}  // namespace
}  // namespace pavrin_lib::shell
