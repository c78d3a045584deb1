// Workspace names as the window manager writes them, which windows count as elsewhere, and the
// workspace a hidden window came from in the change journal, old journals included.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/workspaces.hpp"
#include "state/change_journal.hpp"

namespace pavrin_lib::platform {
namespace {

using namespace std::string_literals;
using state::journal_text;
using state::JournalContent;
using state::JournalWindow;
using state::parse_journal;

TEST(DesktopNames, SplitAtEachZeroByte) {
  struct Case {
    std::string bytes;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {""s, {}},
      {"Mail\0Web\0"s, {"Mail", "Web"}},
      {"Mail\0Web"s, {"Mail", "Web"}},  // the last terminator left out
      {"\0\0Build\0"s, {"", "", "Build"}},
      {"文档\0\xff\0"s, {"文档", "\xEF\xBF\xBD"}},  // bytes that are not UTF-8 are replaced, not dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(split_desktop_names(c.bytes), c.names);
  }
}

TEST(Workspaces, NamesAndWhatCountsAsElsewhere) {
  Workspaces four;
  four.current = 1;
  four.count = 4;
  four.names = {"Mail", "", "Build"};
  EXPECT_EQ(four.name_of(0), "Mail");
  EXPECT_EQ(four.name_of(1), std::nullopt);  // named with an empty text
  EXPECT_EQ(four.name_of(3), std::nullopt);  // more workspaces than names
  EXPECT_EQ(four.name_of(kAllWorkspaces), std::nullopt);

  const std::pair<std::optional<std::uint32_t>, bool> elsewhere[] = {
      {0, true}, {3, true}, {1, false}, {kAllWorkspaces, false}, {std::nullopt, false}};
  for (const auto& [desktop, expected] : elsewhere) {
    SCOPED_TRACE(desktop ? std::to_string(*desktop) : "none");
    EXPECT_EQ(four.elsewhere(desktop), expected);
    // Without a current workspace nothing is elsewhere.
    EXPECT_FALSE(Workspaces{}.elsewhere(desktop));
  }

  WindowInfo info{"1", "t", 0, "", false};
  note_workspace(info, four, 2);
  EXPECT_EQ(info.desktop, 2u);
  EXPECT_EQ(info.desktop_name, "Build");
  note_workspace(info, four, 1);
  EXPECT_EQ(info.desktop, 1u);
  EXPECT_EQ(info.desktop_name, std::nullopt);
  note_workspace(info, four, kAllWorkspaces);
  EXPECT_EQ(info.desktop, std::nullopt);
  note_workspace(info, four, std::nullopt);
  EXPECT_EQ(info.desktop, std::nullopt);
}

JournalContent journal_with(std::optional<std::uint32_t> hidden_from, bool hidden = true) {
  JournalContent content;
  content.header = {"boot", {":3", 0}, {1234, 5678}, "5e1f"};
  JournalWindow entry;
  entry.identity = {42, 99, "/usr/bin/xterm", std::nullopt};
  entry.hidden = hidden;
  entry.hidden_from = hidden_from;
  content.windows[0x400001] = entry;
  return content;
}

TEST(JournalWorkspace, WrittenOnlyForAHiddenWindowThatCameFromOne) {
  const auto with = journal_with(2);
  const auto text = journal_text(with);
  EXPECT_NE(text.find(R"("desktop":2)"), std::string::npos) << text;
  EXPECT_EQ(parse_journal(text), with);
  for (const auto& without : {journal_with(std::nullopt), journal_with(std::nullopt, false)}) {
    const auto plain = journal_text(without);
    EXPECT_EQ(plain.find("desktop"), std::string::npos) << plain;
    EXPECT_EQ(parse_journal(plain), without);
  }
}

TEST(JournalWorkspace, AJournalWithoutTheWorkspaceStillReads) {
  // A hidden window without the workspace it came from is shown where it is.
  const std::string older =
      R"({"format":"pavrin-change-journal","version":2,"boot_id":"boot","display":":3","screen":0,)"
      R"("server":"5e1f","writer":{"process_id":1234,"start_time":5678},"windows":[{"id":"400001",)"
      R"("process_id":42,"process_start_time":99,"program_path":"/usr/bin/xterm","class":null,"hidden":true}]})";
  auto parsed = parse_journal(older);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(*parsed, journal_with(std::nullopt));
  // A workspace that is not a number makes the journal unreadable, as any other wrong field does.
  auto broken = older;
  broken.replace(broken.find(R"("hidden":true)"), 13, R"("hidden":true,"desktop":"two")");
  EXPECT_FALSE(parse_journal(broken).has_value());
}

}  // namespace
}  // namespace pavrin_lib::platform
