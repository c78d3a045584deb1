// Search forms: accents and case folded away, Chinese spelled in pinyin whole and by initials, and the
// search_forms command that hands them to the page.
#include "commands/search_form.hpp"

#include <gtest/gtest.h>

#include <string>

#include "commands/commands.hpp"

namespace pavrin_lib::commands {
namespace {

TEST(SearchForm, SpellsChineseAndFoldsLatin) {
  const struct {
    const char* text;
    const char* spelled;
    const char* initials;
  } cases[] = {
      {"日志", "rizhi", "rz"},
      // The syllables of one run are joined, runs keep what stands between them.
      {"日志 viewer", "rizhi viewer", "rz viewer"},
      {"季度报告.odt — LibreOffice", "jidubaogao.odt - libreoffice", "jdbg.odt - libreoffice"},
      {"文本编辑器", "wenbenbianjiqi", "wbbjq"},
      {"Café résumé", "cafe resume", "cafe resume"},
      {"Text Editor", "text editor", "text editor"},
      {"XCalc", "xcalc", "xcalc"},
      {"Straße Ærø Łódź", "strasse aero lodz", "strasse aero lodz"},
      // Full-width forms, as some Chinese titles write Latin letters and digits.
      {"ＡＢＣ１２", "abc12", "abc12"},
      // Traditional characters and one beyond the Basic Multilingual Plane have readings too.
      {"長", "zhang", "z"},
      {"\xF0\xA0\x80\x80", "he", "h"},
      {"〇", "ling", "l"},
      // Scripts without a Latin form here stay as they are, in lower case.
      {"Ελληνικά ひらがな", "ελληνικά ひらがな", "ελληνικά ひらがな"},
      {"（无标题窗口）", "(wubiaotichuangkou)", "(wbtck)"},
      {"", "", ""},
      // Broken UTF-8 is read as the titles are, one replacement character per bad sequence.
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    auto form = search_form(c.text);
    ASSERT_TRUE(form.has_value()) << c.text << ": " << form.error();
    EXPECT_EQ(form->spelled, c.spelled) << c.text;
    EXPECT_EQ(form->initials, c.initials) << c.text;
  }
}

TEST(SearchFormsCommand, AnswersOneFormPerTextInOrder) {
  using shell::Json;
  auto answer = commands::search_forms(shell::Args(Json::parse(R"({"texts": ["日志", "Café", ""]})")));
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, Json::parse(R"([{"spelled": "rizhi", "initials": "rz"},
                                     {"spelled": "cafe", "initials": "cafe"},
                                     {"spelled": "", "initials": ""}])"));

  auto empty = commands::search_forms(shell::Args(Json::parse(R"({"texts": []})")));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, Json::array());

  for (const char* wrong : {R"({})", R"({"texts": "日志"})", R"({"texts": [1]})"}) {
    auto refused = commands::search_forms(shell::Args(Json::parse(wrong)));
    ASSERT_FALSE(refused.has_value()) << wrong;
    EXPECT_NE(refused.error().find("“texts”"), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace pavrin_lib::commands
