// Loading the AppIndicator library: the installed one resolves, missing ones give the loader's errors.
#include "shell/tray/appindicator_library.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pavrin_lib::shell {
namespace {

// Loads the indicator library through the real dynamic loader, once with the default names and
// twice with lists made to fail. Success means that the library opened and its functions were
// resolved; otherwise the result is a text that collects the loader's complaints. The first test
// therefore needs the library installed on the machine that runs it.
TEST(TrayAppIndicatorLibrary, LoadsTheInstalledLibrary) {
  auto library = AppIndicatorLibrary::load();
  ASSERT_TRUE(library.has_value()) << library.error();
  EXPECT_EQ((*library)->name(), "libayatana-appindicator3.so.1");
  EXPECT_NE((*library)->new_indicator, nullptr);
  EXPECT_NE((*library)->set_menu, nullptr);
}

TEST(TrayAppIndicatorLibrary, NamesEveryLoaderErrorWhenNoneLoads) {
  // Neither name exists, so both must be tried and both errors kept.
  const char* names[] = {"libpavrin-missing-indicator-a.so.1", "libpavrin-missing-indicator-b.so.1"};
  auto library = AppIndicatorLibrary::load(names);
  ASSERT_FALSE(library.has_value());
  const std::string& text = library.error();
  EXPECT_TRUE(text.starts_with("Failed to load ayatana-appindicator3 or appindicator3 dynamic library")) << text;
  auto first = text.find("libpavrin-missing-indicator-a.so.1: cannot open shared object file");
  auto second = text.find("libpavrin-missing-indicator-b.so.1: cannot open shared object file");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  // The errors stand in the order in which the names were tried.
  EXPECT_LT(first, second);
}

TEST(TrayAppIndicatorLibrary, ALibraryWithoutTheFunctionsIsNotTaken) {
  // The math library opens without trouble but has no indicator functions, so opening alone must
  // not count as success. The second name is missing, which leaves nothing to fall back on.
  const char* names[] = {"libm.so.6", "libpavrin-missing-indicator.so.1"};
  auto library = AppIndicatorLibrary::load(names);
  ASSERT_FALSE(library.has_value());
  EXPECT_NE(library.error().find("libm.so.6: undefined symbol app_indicator_new"), std::string::npos)
      << library.error();
}

}  // namespace
}  // namespace pavrin_lib::shell
