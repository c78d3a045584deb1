// The page's resource table: ids, kinds, closing, stale ids and release of every object.
#include "shell/builtins/resource_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pavrin_lib::shell {
namespace {

// Follows small shared objects through a ResourceTable, from add or id_for, which give a numeric
// id, through get, which needs a live id and the matching kind, to close, clear or the end of the
// table. Weak pointers show when the table lets go of its reference. Comparing ids shows that a
// closed one is not handed out again.
struct Thing {
  int value = 0;
};

TEST(ResourceTable, ObjectsAreFoundByIdAndKind) {
  ResourceTable table;
  auto image = std::make_shared<Thing>(Thing{7});
  auto menu = std::make_shared<Thing>(Thing{8});
  std::uint32_t a = table.add(ResourceKind::Image, image);
  std::uint32_t b = table.add(ResourceKind::Menu, menu);
  EXPECT_NE(a, b);
  // The first value() unwraps the lookup result, and the arrow then goes through the shared
  // pointer inside it.
  EXPECT_EQ(table.get<Thing>(a, ResourceKind::Image).value()->value, 7);
  EXPECT_EQ(table.get<Thing>(b, ResourceKind::Menu).value()->value, 8);
  EXPECT_EQ(table.kind_of(b).value(), ResourceKind::Menu);
}

TEST(ResourceTable, WrongKindAndUnknownIdsAreClearErrors) {
  ResourceTable table;
  std::uint32_t image = table.add(ResourceKind::Image, std::make_shared<Thing>());
  std::uint32_t tray = table.add(ResourceKind::Tray, std::make_shared<Thing>());
  // The error names the stored kind first and the requested kind second.
  EXPECT_EQ(table.get<Thing>(image, ResourceKind::Menu).error(),
            "资源 " + std::to_string(image) + " 是图片，不是菜单。");
  EXPECT_EQ(table.get<Thing>(tray, ResourceKind::MenuItem).error(),
            "资源 " + std::to_string(tray) + " 是托盘图标，不是菜单项。");
  // Zero, an id beyond the two issued and the largest 32-bit value share one error, and close and
  // kind_of fail for them as well.
  for (std::uint32_t never : {0u, 99u, 4294967295u}) {
    EXPECT_EQ(table.get<Thing>(never, ResourceKind::Image).error(),
              "资源 " + std::to_string(never) + " 不存在或已经关闭。");
    EXPECT_FALSE(table.close(never));
    EXPECT_FALSE(table.kind_of(never));
  }
}

TEST(ResourceTable, ClosedIdsStayStaleAndAreNeverReissued) {
  ResourceTable table;
  auto object = std::make_shared<Thing>();
  std::weak_ptr<Thing> watch = object;
  // Moving leaves the table as the only owner; with a copy, the object would survive close and
  // watch would not expire.
  std::uint32_t id = table.add(ResourceKind::Image, std::move(object));
  ASSERT_TRUE(table.close(id));
  EXPECT_TRUE(watch.expired()) << "closing drops the table's reference";
  EXPECT_EQ(table.get<Thing>(id, ResourceKind::Image).error(),
            "资源 " + std::to_string(id) + " 不存在或已经关闭。");
  EXPECT_EQ(table.close(id).error(), "资源 " + std::to_string(id) + " 不存在或已经关闭。");
  std::uint32_t next = table.add(ResourceKind::Image, std::make_shared<Thing>());
  // Greater, not merely different: new ids keep rising past closed ones.
  EXPECT_GT(next, id);
  EXPECT_FALSE(table.get<Thing>(id, ResourceKind::Image));
}

TEST(ResourceTable, ObjectsHeldElsewhereOutliveTheirId) {
  ResourceTable table;
  auto object = std::make_shared<Thing>(Thing{3});
  std::uint32_t id = table.add(ResourceKind::MenuItem, object);
  ASSERT_TRUE(table.close(id));
  EXPECT_EQ(object->value, 3);
  // A count of 1 means only the local pointer is left.
  EXPECT_EQ(object.use_count(), 1);
}

TEST(ResourceTable, IdForReusesALiveIdAndIssuesOneOtherwise) {
  ResourceTable table;
  auto item = std::make_shared<Thing>();
  std::uint32_t id = table.add(ResourceKind::MenuItem, item);
  EXPECT_EQ(table.id_for(ResourceKind::MenuItem, item), id);
  ASSERT_TRUE(table.close(id));
  // The object is the same, but its old id is closed, so id_for adds it anew instead of reviving
  // that id.
  std::uint32_t again = table.id_for(ResourceKind::MenuItem, item);
  EXPECT_NE(again, id);
  EXPECT_EQ(table.get<Thing>(again, ResourceKind::MenuItem).value(), item);
  // Closed entries are not counted, and the first id_for call added none.
  EXPECT_EQ(table.size(), 1u);
}

TEST(ResourceTable, EverythingIsReleasedWhenTheTableEnds) {
  // Declared outside the block so that they can be read after the table is gone.
  std::weak_ptr<Thing> a, b;
  {
    ResourceTable table;
    auto first = std::make_shared<Thing>();
    auto second = std::make_shared<Thing>();
    a = first;
    b = second;
    table.add(ResourceKind::Image, std::move(first));
    table.add(ResourceKind::Tray, std::move(second));
    // Shows that the table was holding the object, without which the checks after the block would
    // prove nothing.
    EXPECT_FALSE(a.expired());
  }
  EXPECT_TRUE(a.expired());
  EXPECT_TRUE(b.expired());
}

TEST(ResourceTable, ClearReleasesAllAndLeavesIdsStale) {
  ResourceTable table;
  auto object = std::make_shared<Thing>();
  std::weak_ptr<Thing> watch = object;
  std::uint32_t id = table.add(ResourceKind::Image, std::move(object));
  table.clear();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.get<Thing>(id, ResourceKind::Image));
  // Clearing empties the table but does not restart the numbering, so an id kept from before
  // cannot come to mean a new object.
  EXPECT_GT(table.add(ResourceKind::Image, std::make_shared<Thing>()), id);
}

}  // namespace
}  // namespace pavrin_lib::shell
