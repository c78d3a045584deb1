// Path string rules: normalise, join, resolve, directory name, base name, extension, absolute.
#include "shell/builtins/path_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pavrin_lib::shell {
namespace {

// Checks the path functions with tables of inputs and expected texts. Most of the rules follow
// from normalisation: repeated slashes and "." parts vanish, ".." takes away the name before it,
// and join and resolve give results already in that form. The directory, base name and extension
// tests cover how a path is split at its last name.
struct OneCase {
  std::string input;
  std::string expected;
};

TEST(PathText, Normalize) {
  // A ".." with no name left to remove is kept in a relative path, so "a/../.." gives "..", but
  // dropped at the root, so "/../a" gives "/a". A path that cancels out becomes "." rather than an
  // empty text.
  const OneCase cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"/a//b/./c/", "/a/b/c"},
      {"a/b/../c", "a/c"},
      {"a/../..", ".."},
      {"../../a", "../../a"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a/./b/.", "a/b"},
      {"./", "."},
      {"a/b/../../", "."},
      {"/home/用户/文档/../图片", "/home/用户/图片"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path(c.input), c.expected) << '"' << c.input << '"';
}

TEST(PathText, Join) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "."},
      {{"a", "b", "c"}, "a/b/c"},
      {{"/a", "b/", "/c"}, "/a/b/c"},  // a later absolute part does not restart the path
      {{"a", "", "b"}, "a/b"},
      {{"/a/b", "../c"}, "/a/c"},
      {{"a", ".."}, "."},
      {{"..", "a"}, "../a"},
  };
  for (const auto& [parts, expected] : cases) EXPECT_EQ(join_paths(parts), expected);
}

TEST(PathText, Resolve) {
  // Relative parts start from the given directory: "../x" and "y" on "/work/dir" leave "dir" and
  // give "/work/x/y". An empty part changes nothing.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "/work/dir"},
      {{"a"}, "/work/dir/a"},
      {{"../x", "y"}, "/work/x/y"},
      {{"/a", "b", "/c", "d"}, "/c/d"},  // the last absolute part restarts
      {{"/a/./b/../c"}, "/a/c"},
      {{"", "b"}, "/work/dir/b"},
  };
  for (const auto& [parts, expected] : cases) EXPECT_EQ(resolve_paths(parts, "/work/dir"), expected);
}

TEST(PathText, Dirname) {
  // A trailing slash does not count as an empty last name, so "/a/b/" has the same parent as
  // "/a/b".
  const OneCase cases[] = {
      {"", "."}, {"a", "."}, {"/", "/"}, {"/a", "/"}, {"/a/b", "/a"}, {"/a/b/", "/a"},
      {"a/b", "a"}, {"//a", "/"}, {"/a//b", "/a"}, {".", "."}, {"..", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(path_dirname(c.input), c.expected) << '"' << c.input << '"';
}

TEST(PathText, Basename) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::string expected;
  };
  const Case cases[] = {
      {"/a/b.txt", std::nullopt, "b.txt"},
      {"/a/b/", std::nullopt, "b"},
      {"/", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"name", std::nullopt, "name"},
      {"/a/b.txt", ".txt", "b"},
      {"/a/b.txt", ".png", "b.txt"},
      {"/a/b.txt", "b.txt", "b.txt"},  // never cut to nothing
      {"/a/archive.tar.gz", ".gz", "archive.tar"},
      {"/a/b.txt/", ".txt", "b"},
  };
  for (const auto& c : cases) {
    // Without an extension the call leaves the argument out, so both ways of calling are covered.
    auto got = c.ext ? path_basename(c.path, *c.ext) : path_basename(c.path);
    EXPECT_EQ(got, c.expected) << '"' << c.path << "\" ext " << c.ext.value_or("-");
  }
}

TEST(PathText, Extname) {
  // The extension runs from the last dot of the last name. A dot that opens the name starts none,
  // and "/a.b/c" has none because its dot belongs to a directory.
  const OneCase cases[] = {
      {"index.html", ".html"}, {"/a/b.tar.gz", ".gz"}, {".bashrc", ""}, {"/a/.bashrc", ""},
      {"name.", "."}, {"noext", ""}, {"/a.b/c", ""}, {"/a/b.txt/", ".txt"}, {"", ""}, {"..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(path_extname(c.input), c.expected) << '"' << c.input << '"';
}

TEST(PathText, IsAbsolute) {
  EXPECT_TRUE(path_is_absolute("/"));
  EXPECT_TRUE(path_is_absolute("/a/../b"));
  EXPECT_FALSE(path_is_absolute(""));
  EXPECT_FALSE(path_is_absolute("a/b"));
  EXPECT_FALSE(path_is_absolute("./a"));
  // "~" is an ordinary character here and does not stand for a home directory.
  EXPECT_FALSE(path_is_absolute("~/a"));
}

}  // namespace
}  // namespace pavrin_lib::shell
