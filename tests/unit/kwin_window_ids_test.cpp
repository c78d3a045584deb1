// KWin window ids: the hash of a UUID, the collision rule, and ids that stay put for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kwin/kwin_backend.hpp"
#include "platform/kwin/kwin_window_ids.hpp"
#include "platform/kwin/window_script.hpp"

namespace pavrin_lib::platform::kwin {
namespace {

// FNV-1a 32-bit reference values.
TEST(KWinWindowIds, HashesTheUuidTextWithFnv1a) {
  EXPECT_EQ(hashed_window_id(""), 0x811C9DC5u);
  // One round worked through: the start value 0x811C9DC5 XOR 0x61 ('a') is 0x811C9DA4, and that
  // times the prime 0x01000193, kept to 32 bits, is 0xE40C292C.
  EXPECT_EQ(hashed_window_id("a"), 0xE40C292Cu);
  EXPECT_EQ(hashed_window_id("foobar"), 0xBF9CF968u);
}

// Two texts known to collide under FNV-1a 32: "costarring" and "liquid".
TEST(KWinWindowIds, CollidingUuidsGetTheNextFreeNumberInTextOrderWhateverOrderTheyCome) {
  ASSERT_EQ(hashed_window_id("costarring"), hashed_window_id("liquid"));
  const WindowId hash = hashed_window_id("costarring");
  for (const auto& order : std::vector<std::vector<std::string>>{{"costarring", "liquid"}, {"liquid", "costarring"}}) {
    // A fresh table for each order: ids stay once given, so a shared one would answer the second
    // pass from the first.
    KWinWindowIds ids;
    ids.learn(order);
    EXPECT_EQ(ids.id_of("costarring"), hash);
    // "costarring" sorts before "liquid" and keeps the plain hash, so "liquid" moves up by one
    // even when it is learned first.
    EXPECT_EQ(ids.id_of("liquid"), hash + 1);
    // The way back must go by the number given out, since hashing "liquid" again yields the other
    // text's id.
    EXPECT_EQ(ids.uuid_of(hash + 1), "liquid");
  }
}

TEST(KWinWindowIds, AUuidKeepsItsIdAndUnknownIdsHaveNoUuid) {
  KWinWindowIds ids;
  // Asking for an id is enough to assign one; no learn() has to come first.
  const WindowId first = ids.id_of("0b9d4a3e-8a57-4d0e-9c39-8f6b1c2d3e4f");
  ids.learn({"11111111-2222-3333-4444-555555555555", "0b9d4a3e-8a57-4d0e-9c39-8f6b1c2d3e4f"});
  EXPECT_EQ(ids.id_of("0b9d4a3e-8a57-4d0e-9c39-8f6b1c2d3e4f"), first);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ids.uuid_of(first), "0b9d4a3e-8a57-4d0e-9c39-8f6b1c2d3e4f");
  // XOR with a nonzero constant can't give back the same number, so this id differs from the one
  // assigned above.
  EXPECT_EQ(ids.uuid_of(first ^ 0x5A5A5A5Au), std::nullopt);
}

TEST(KWinWindowScript, NamesOnlyAUniqueBusNameToCallBack) {
  auto script = window_script(":1.42");
  ASSERT_TRUE(script);
  EXPECT_NE(script->find(R"(var LINK = ":1.42";)"), std::string::npos);
  EXPECT_EQ(script->find("@LINK@"), std::string::npos);
  // The name lands between quotes in the script, so a quote inside it would end the literal and
  // turn the rest into code. Well-known names, a missing colon, a space and a missing number after
  // the dot are refused too.
  for (const char* refused : {"", "org.kde.KWin", ":1.42\";workspace.clientList();\"", ":1.4 2", ":1.", "1.42"}) {
    SCOPED_TRACE(refused);
    auto answer = window_script(refused);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kLinkNameRefusedText);
  }
}

TEST(KWinRecords, ReadsTheScriptsRecordAndRefusesWhatIsNotOne) {
  auto record = parse_record(nlohmann::json{{"uuid", "u"},
                                            {"caption", "Über 窗口"},
                                            {"pid", 4242},
                                            {"minimized", true},
                                            {"keep_above", false},
                                            {"opacity", 0.25},
                                            {"type", "dialog"},
                                            {"listed", true}});
  ASSERT_TRUE(record);
  EXPECT_EQ(record->caption, "Über 窗口");
  EXPECT_EQ(record->pid, 4242u);
  EXPECT_TRUE(record->minimized);
  EXPECT_DOUBLE_EQ(record->opacity, 0.25);
  EXPECT_EQ(record->type, "dialog");
  // Wrong types read as missing rather than as anything else.
  auto odd = parse_record(nlohmann::json{{"uuid", "u"}, {"pid", -1}, {"minimized", "yes"}, {"opacity", "0.5"}});
  // A field of the wrong type costs only that field: the record still parses, with pid 0, not
  // minimized and full opacity.
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->pid, 0u);
  EXPECT_FALSE(odd->minimized);
  EXPECT_DOUBLE_EQ(odd->opacity, 1.0);
  // The last one is an object but has no uuid, without which a record can't be tied to a window.
  for (const auto& refused : {nlohmann::json(nullptr), nlohmann::json::array(), nlohmann::json{{"caption", "x"}}}) {
    EXPECT_FALSE(parse_record(refused)) << refused.dump();
  }
}

TEST(KWinRecords, DesktopsReadAsWorkspacesWithinWhatTheAnswerHolds) {
  auto desktops = parse_workspaces(nlohmann::json{{"current", 1}, {"count", 2}, {"names", {"一", "Second", "extra"}}});
  EXPECT_EQ(desktops.current, 1u);
  EXPECT_EQ(desktops.count, 2u);
  // Names beyond the count are dropped: three came for two desktops, so "extra" goes.
  EXPECT_EQ(desktops.names, (std::vector<std::string>{"一", "Second"}));
  EXPECT_TRUE(desktops.elsewhere(0u));
  // A window on every desktop is also on the current one.
  EXPECT_FALSE(desktops.elsewhere(kAllWorkspaces));
  // A current desktop KWin could not place, or none at all: nothing counts as elsewhere.
  for (const auto& odd : {nlohmann::json{{"current", -1}, {"count", 2}}, nlohmann::json{{"current", 5}, {"count", 2}},
                          nlohmann::json(nullptr)}) {
    // With two desktops the valid indexes are 0 and 1, so both -1 and 5 leave current empty.
    EXPECT_FALSE(parse_workspaces(odd).current) << odd.dump();
    EXPECT_FALSE(parse_workspaces(odd).elsewhere(1u)) << odd.dump();
  }
  // A window's desktop: from 0, every desktop, or one that cannot be placed.
  for (const auto& [given, read] : std::vector<std::pair<int, std::optional<std::uint32_t>>>{
           {0, 0u}, {3, 3u}, {-1, kAllWorkspaces}, {-2, std::nullopt}}) {
    auto record = parse_record(nlohmann::json{{"uuid", "u"}, {"desktop", given}});
    // Even -2, which names no desktop, keeps the record; only its desktop field stays empty,
    // distinct from -1 for every desktop.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->desktop, read) << given;
  }
}

}  // namespace
}  // namespace pavrin_lib::platform::kwin
