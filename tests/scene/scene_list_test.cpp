/*
 * Checks how AddToScene fills a list of 16 slots: where the object and its kind land, which count
 * comes back and which calls change nothing. The fixture gives each test a fresh list, owns the
 * objects through unique_ptr and hands the list bare pointers.
 */
#include "scene/scene_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geom/normal_directions.h"

namespace {

class SceneListTest : public ::testing::Test {
 protected:
  SceneListTest() {
    BuildDirectionTable(32);
    // One object more than the 16 that fit, so the last is there for the refused add.
    for (int i = 0; i < 17; ++i) objects.push_back(std::make_unique<VoxelObject>(0, 0, 3, 3, 3));
  }
  SceneList list;
  std::vector<std::unique_ptr<VoxelObject>> objects;
};

TEST_F(SceneListTest, AddsInOrderAndReturnsTheNewCount) {
  EXPECT_EQ(list.count.load(), 0);
  EXPECT_EQ(AddToScene(&list, objects[0].get(), 2), 1);
  EXPECT_EQ(AddToScene(&list, objects[1].get(), 2), 2);
  EXPECT_EQ(AddToScene(&list, objects[2].get(), 2), 3);
  EXPECT_EQ(list.count.load(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.items[i], objects[i].get());
    EXPECT_EQ(list.kinds[i], 2);
  }
}

TEST_F(SceneListTest, KindsZeroToTwoAreCopiedIntoTheObjectOthersOnlyIntoTheList) {
  struct Case {
    int32_t kind;
    int32_t objectKind;  // the object's kind afterwards; it starts at 2
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 2}, {3, 2}};
  int32_t index = 0;
  for (const Case& c : cases) {
    VoxelObject* object = objects[index].get();
    EXPECT_EQ(AddToScene(&list, object, c.kind), index + 1);
    EXPECT_EQ(list.kinds[index], c.kind);
    EXPECT_EQ(object->kind, c.objectKind) << "kind " << c.kind;
    ++index;
  }
}

TEST_F(SceneListTest, FullListAndMissingObjectChangeNothingAndGiveOne) {
  for (int i = 0; i < 16; ++i) ASSERT_EQ(AddToScene(&list, objects[i].get(), 2), i + 1);
  objects[16]->kind = 7;
  // A first successful add also gives 1, so the result alone does not show a refusal; the count
  // and the object's kind are checked as well. Had the object been taken, kind 1 would have
  // replaced the 7.
  EXPECT_EQ(AddToScene(&list, objects[16].get(), 1), 1);
  EXPECT_EQ(list.count.load(), 16);
  EXPECT_EQ(objects[16]->kind, 7);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(list.items[i], objects[i].get());
    EXPECT_EQ(list.kinds[i], 2);
  }
  SceneList empty;
  EXPECT_EQ(AddToScene(&empty, nullptr, 2), 1);
  EXPECT_EQ(empty.count.load(), 0);
  EXPECT_EQ(empty.items[0], nullptr);
}

}  // namespace
