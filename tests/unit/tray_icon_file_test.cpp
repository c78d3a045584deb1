// The tray icon file: PNG encoding and the safe private directory and atomic write.
#include "shell/tray/tray_icon_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/system_reason.hpp"

namespace pavrin_lib::shell {
namespace {

namespace fs = std::filesystem;

// Checks the path of a tray icon from pixels to disk: encode_png turns RGBA data into PNG bytes,
// and write_tray_icon_file puts bytes into a private directory below a given base. The fixture
// gives each file test a fresh base directory, and the tests plant links, files or foreign
// directories there before calling the writer. A refusal must leave what was planted as it was.
// This helper reads the 32-bit fields of the PNG header, which are stored most significant byte
// first.
std::uint32_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
  // would not fit.
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// A file that cannot be opened reads as an empty string, so callers compare with non-empty
// contents.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TrayIconFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/tray-icon-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
  }
  // remove_all deletes symbolic links themselves and does not follow them.
  void TearDown() override { fs::remove_all(base_); }

  // The writer does not look into the bytes, so these need not be a real PNG.
  std::vector<std::uint8_t> bytes_{'p', 'n', 'g', '!'};
  fs::path base_;
};

TEST(TrayIconPng, EncodesTheImageSize) {
  // Width and height differ so that swapping them would show; the data is 3 * 2 * 4 = 24 bytes.
  Image image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0x80)};
  auto png = encode_png(image);
  ASSERT_TRUE(png.has_value()) << png.error();
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(std::vector<std::uint8_t>(png->begin(), png->begin() + 8), signature);
  // The 8-byte signature, a 4-byte length and the 4-byte chunk type put the width at 16 and the
  // height at 20; the bit depth at 24 precedes the colour type.
  EXPECT_EQ(big_endian(*png, 16), 3u);  // IHDR width
  EXPECT_EQ(big_endian(*png, 20), 2u);  // IHDR height
  EXPECT_EQ((*png)[25], 6);             // colour type: RGBA
}

TEST(TrayIconPng, RejectsPixelsThatDoNotMatchTheSize) {
  // 32 x 32 needs 4096 bytes, not 100. An empty image is refused although no data would match its
  // size, and so is a negative width, even with the 16 bytes that 1 x 4 would need.
  const Image bad[] = {{32, 32, std::vector<std::uint8_t>(100)}, {0, 0, {}}, {-1, 4, std::vector<std::uint8_t>(16)}};
  for (const auto& image : bad) {
    auto png = encode_png(image);
    ASSERT_FALSE(png.has_value());
    EXPECT_EQ(png.error(), "图标的 RGBA 数据与它的宽和高不符。");
  }
}

TEST_F(TrayIconFile, CreatesAPrivateDirectoryAndWritesTheFile) {
  auto path = write_tray_icon_file(base_.string(), "app-tray", "icon-1.png", bytes_);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, (base_ / "app-tray" / "icon-1.png").string());
  EXPECT_EQ(read_file(*path), "png!");
  struct stat info {};
  // lstat does not follow links, so a link to a directory would not pass as one.
  ASSERT_EQ(lstat((base_ / "app-tray").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
  // Only the final file is left: the temporary one was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "app-tray"), fs::directory_iterator()), 1);

  remove_tray_icon_file(*path);
  EXPECT_FALSE(fs::exists(*path));
}

TEST_F(TrayIconFile, ClosesAnOwnDirectoryThatOthersCouldRead) {
  fs::create_directory(base_ / "app-tray");
  // The mode is set separately because the umask would trim it at creation.
  chmod((base_ / "app-tray").c_str(), 0777);
  ASSERT_TRUE(write_tray_icon_file(base_.string(), "app-tray", "icon.png", bytes_).has_value());
  struct stat info {};
  ASSERT_EQ(stat((base_ / "app-tray").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TrayIconFile, RefusesADirectoryThatIsALink) {
  fs::create_directory(base_ / "elsewhere");
  // The link's target belongs to the same user, yet the link itself is reason enough to refuse.
  fs::create_directory_symlink(base_ / "elsewhere", base_ / "app-tray");
  auto path = write_tray_icon_file(base_.string(), "app-tray", "icon.png", bytes_);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "“" + (base_ / "app-tray").string() + "”不是本程序自己的文件夹。");
  EXPECT_TRUE(fs::is_empty(base_ / "elsewhere"));
}

TEST_F(TrayIconFile, RefusesAFileInPlaceOfTheDirectory) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // writer runs.
  std::ofstream(base_ / "app-tray") << "planted";
  auto path = write_tray_icon_file(base_.string(), "app-tray", "icon.png", bytes_);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(read_file(base_ / "app-tray"), "planted");
}

TEST_F(TrayIconFile, SaysWhyTheSystemRefusedInTheProgramsLanguage) {
  // Only the private directory is created on demand; a missing base is an error.
  const auto missing = base_ / "no such runtime directory";
  auto path = write_tray_icon_file(missing.string(), "app-tray", "icon.png", bytes_);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "无法打开文件夹“" + missing.string() + "”：文件或文件夹不存在。");

  // A reason without a phrase of its own still reads as a sentence.
  EXPECT_EQ(pavrin_lib::os::system_reason(EXDEV), "系统错误 " + std::to_string(EXDEV));
}

TEST_F(TrayIconFile, RefusesADirectoryOfAnotherUser) {
  // Root may write to any directory here, so the refusal has to come from comparing the owner, not
  // from file permissions.
  if (geteuid() != 0) GTEST_SKIP() << "handing a directory to another user needs root";
  fs::create_directory(base_ / "app-tray");
  ASSERT_EQ(chown((base_ / "app-tray").c_str(), 65534, 65534), 0);
  auto path = write_tray_icon_file(base_.string(), "app-tray", "icon.png", bytes_);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "“" + (base_ / "app-tray").string() + "”不是本程序自己的文件夹。");
  EXPECT_TRUE(fs::is_empty(base_ / "app-tray"));
}

TEST_F(TrayIconFile, ReplacesALinkAtTheFileNameWithoutWritingThroughIt) {
  // This first write creates the private directory in which the link is then planted.
  ASSERT_TRUE(write_tray_icon_file(base_.string(), "app-tray", "first.png", bytes_).has_value());
  std::ofstream(base_ / "victim") << "untouched";
  fs::create_symlink(base_ / "victim", base_ / "app-tray" / "icon.png");
  auto path = write_tray_icon_file(base_.string(), "app-tray", "icon.png", bytes_);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(read_file(base_ / "victim"), "untouched");
  // The link's own entry was replaced by a regular file; its target kept its text.
  EXPECT_FALSE(fs::is_symlink(*path));
  EXPECT_EQ(read_file(*path), "png!");
}

TEST_F(TrayIconFile, RejectsNamesThatAreNotPlain) {
  // An empty name would mean the directory itself, and the others contain a separator or lead to
  // the parent.
  for (const char* name : {"../escape.png", "", "..", "a/b.png"}) {
    auto path = write_tray_icon_file(base_.string(), "app-tray", name, bytes_);
    ASSERT_FALSE(path.has_value()) << name;
    EXPECT_EQ(path.error(), "托盘图标文件名必须是不含路径的名字。");
  }
  EXPECT_FALSE(write_tray_icon_file(base_.string(), "../up", "icon.png", bytes_).has_value());
}

TEST(TrayIconBaseDirectory, FollowsTheRuntimeDirectory) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied before setenv, which may invalidate the pointer; afterwards saved only tells whether
  // the variable was set.
  std::string previous = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(tray_icon_base_directory(), "/run/user/4242");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(tray_icon_base_directory().front(), '/');  // the temporary directory, never relative
  if (saved) setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
}

}  // namespace
}  // namespace pavrin_lib::shell
