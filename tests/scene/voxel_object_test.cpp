/*
 * Checks how a VoxelObject is built, numbered, registered and destroyed, and how MoveVoxelObject
 * hands one object's contents to another. The tests share process-wide state: the count
 * VoxelObjectCount, the table ObjectShadeTables indexed by id, and the direction table. Counts are
 * therefore compared with a value read inside the test, not with a fixed number.
 */
#include "scene/voxel_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "geom/normal_directions.h"

namespace {

TEST(VoxelObject, ConstructionSetsUpAnEmptyIdentityPlacedObject) {
  VoxelObject object(9, 0x123456, 20, 30, 5);
  // The arguments are the id, the colour and the three sizes; kind and quarterStep get their
  // values without an argument.
  EXPECT_EQ(object.id, 9);
  EXPECT_EQ(object.kind, 2);
  EXPECT_EQ(object.colour, 0x123456);
  EXPECT_EQ(object.sizeX, 20);
  EXPECT_EQ(object.sizeY, 30);
  EXPECT_EQ(object.sizeZ, 5);
  EXPECT_EQ(object.spareInt, 0);
  EXPECT_EQ(object.quarterStep, 4.0f);
  EXPECT_EQ(object.centre.x, 0.0f);
  EXPECT_EQ(object.boundsMax.z, 0.0f);
  EXPECT_TRUE(MatEquals(object.model, MatIdentity()));
  EXPECT_TRUE(MatEquals(object.objectToView, MatIdentity()));
  ASSERT_NE(object.fullSlices, nullptr);
  ASSERT_NE(object.quarterSlices, nullptr);
  // Both slice arrays are indexed along sizeZ, so 5 entries are looked at here, whatever sizeX and
  // sizeY are.
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(object.fullSlices[k].count, 0);
    EXPECT_EQ(object.fullSlices[k].voxels, nullptr);
    EXPECT_EQ(object.quarterSlices[k].count, 0);
    EXPECT_EQ(object.quarterSlices[k].voxels, nullptr);
  }
}

TEST(VoxelObject, FirstObjectWithoutADirectionTableBuildsOneOf64Bands) {
  // An earlier test may have left a table behind; dropping it forces the constructor to build one.
  ReleaseDirectionTable();
  {
    VoxelObject object(3, 0, 4, 4, 4);
    EXPECT_EQ(DirectionBandCount(), 64);
    EXPECT_NE(object.shadeTable, nullptr);
  }
  // The first object is gone by now, so none is alive across the rebuild. A table that exists is
  // kept: the next constructor must not replace these 32 bands with 64.
  BuildDirectionTable(32);
  VoxelObject object(3, 0, 4, 4, 4);
  EXPECT_EQ(DirectionBandCount(), 32);
}

TEST(VoxelObject, ExplicitIdIsKeptAndRegisteredAndTheCountStillGrows) {
  const int32_t before = VoxelObjectCount;
  {
    VoxelObject object(7, 0, 4, 4, 4);
    EXPECT_EQ(object.id, 7);
    EXPECT_EQ(ObjectShadeTables[7], object.shadeTable);
    EXPECT_EQ(VoxelObjectCount, before + 1);
  }
  EXPECT_EQ(VoxelObjectCount, before);
  EXPECT_EQ(ObjectShadeTables[7], nullptr);
}

TEST(VoxelObject, AutomaticIdsFollowTheCountOfLiveObjects) {
  const int32_t n = VoxelObjectCount;
  auto* first = new VoxelObject(0, 0, 4, 4, 4);
  auto* second = new VoxelObject(0, 0, 4, 4, 4);
  // An id of 0 asks for an automatic one, which is the count before the new object is added: n for
  // the first, n + 1 for the second.
  EXPECT_EQ(first->id, n);
  EXPECT_EQ(second->id, n + 1);
  EXPECT_EQ(ObjectShadeTables[n], first->shadeTable);
  EXPECT_EQ(ObjectShadeTables[n + 1], second->shadeTable);
  EXPECT_NE(first->shadeTable, second->shadeTable);
  // After a destruction the next automatic id is the new count: here the id of the object
  // still alive, whose registration the newcomer takes over.
  delete first;
  EXPECT_EQ(VoxelObjectCount, n + 1);
  auto* third = new VoxelObject(0, 0, 4, 4, 4);
  EXPECT_EQ(third->id, n + 1);
  EXPECT_EQ(ObjectShadeTables[n + 1], third->shadeTable);
  // Both second and third carry id n + 1. A destructor that cleared the entry by id alone would
  // unregister third while it is still alive.
  delete second;
  EXPECT_EQ(ObjectShadeTables[n + 1], third->shadeTable) << "only the owner's own table is unregistered";
  delete third;
  EXPECT_EQ(VoxelObjectCount, n);
}

// Objects made and destroyed on two threads at once (the start-up build beside a model load)
// leave the count exactly where it was, and no increment or decrement is lost meanwhile.
TEST(VoxelObject, ObjectsMadeOnTwoThreadsAtOnceKeepTheCountExact) {
  // As the program does, before any other thread starts: the table is read-only afterwards.
  if (DirectionCount() == 0) BuildDirectionTable(32);
  const int32_t before = VoxelObjectCount;
  constexpr int PerThread = 2000;
  auto make = [] {
    std::vector<std::unique_ptr<VoxelObject>> objects;
    // Id 300 lies outside the table of registered objects, so the two threads compete only for the
    // count and not for a table entry.
    for (int i = 0; i < PerThread; ++i) objects.push_back(std::make_unique<VoxelObject>(300, 0, 1, 1, 1));
    return objects;
  };
  std::vector<std::unique_ptr<VoxelObject>> first, second;
  std::thread other([&] { second = make(); });
  first = make();
  other.join();
  // Read after the join, when 2 * 2000 = 4000 further objects are alive.
  EXPECT_EQ(VoxelObjectCount, before + 2 * PerThread);
  std::thread undo([&] { second.clear(); });
  first.clear();
  undo.join();
  EXPECT_EQ(VoxelObjectCount, before);
}

TEST(VoxelObject, IdsOutsideTheTableAreNotRegistered) {
  // Entry 255 exists but is not for objects to take, so it is compared with what it held before.
  // The other ids lie past the table's end or before its start.
  ShadeTable* const background = ObjectShadeTables[255];
  const int32_t ids[] = {255, 256, 1000, -1};
  for (int32_t id : ids) {
    VoxelObject object(id, 0, 4, 4, 4);
    EXPECT_EQ(object.id, id);
    EXPECT_EQ(ObjectShadeTables[255], background) << id;
  }
}

TEST(VoxelObject, MoveHandsEveryMemberAndTheIdToTheTarget) {
  VoxelObject target(20, 0x111111, 200, 200, 50);
  ShadeTable* const oldTable = target.shadeTable;
  EXPECT_EQ(ObjectShadeTables[20], oldTable);
  // The source is made with new because MoveVoxelObject takes over its storage; the test must not
  // delete it afterwards.
  auto* built = new VoxelObject(21, 0x222222, 8, 9, 3);
  built->fullSlices[1].count = 1;
  // Real storage in one slice gives the target's destructor something to release below the slice
  // array itself.
  built->fullSlices[1].voxels = static_cast<SurfaceVoxel*>(std::calloc(2, sizeof(SurfaceVoxel)));
  built->centre = Vec3{1, 2, 3};
  built->model.m[3][0] = 5.0;
  VoxelSlice* const slices = built->fullSlices;
  ShadeTable* const table = built->shadeTable;
  // Taken while both objects exist, so equality after the move shows that the used-up source is
  // not subtracted.
  const int32_t count = VoxelObjectCount;

  MoveVoxelObject(target, built, true);
  EXPECT_EQ(VoxelObjectCount, count) << "the built record's id stays taken";
  EXPECT_EQ(target.id, 21);
  EXPECT_EQ(target.colour, 0x222222);
  EXPECT_EQ(target.sizeX, 8);
  EXPECT_EQ(target.sizeY, 9);
  EXPECT_EQ(target.sizeZ, 3);
  // Equal pointers show that the arrays and the table change owner and are not copied.
  EXPECT_EQ(target.fullSlices, slices);
  EXPECT_EQ(target.shadeTable, table);
  EXPECT_EQ(target.centre.y, 2.0f);
  EXPECT_EQ(target.model.m[3][0], 5.0);
  EXPECT_EQ(ObjectShadeTables[21], table);
  EXPECT_EQ(ObjectShadeTables[20], nullptr) << "the released table is no longer registered";
  // The target's destructor releases what it now holds, and the leak checker would report
  // the old arrays or the built record's storage.
}

TEST(VoxelObject, MoveWithoutReleaseLeavesTheTargetsOldMembersAlone) {
  VoxelObject target(22, 0, 6, 6, 2);
  VoxelSlice* const oldFull = target.fullSlices;
  VoxelSlice* const oldQuarter = target.quarterSlices;
  ShadeTable* const oldTable = target.shadeTable;
  auto* built = new VoxelObject(23, 0, 6, 6, 2);
  // With false the old arrays and table are not freed, so the pointers saved above stay valid and
  // become the test's to release.
  MoveVoxelObject(target, built, false);
  EXPECT_EQ(target.id, 23);
  EXPECT_EQ(ObjectShadeTables[22], oldTable) << "a render pass may still look the old id up";
  EXPECT_EQ(ObjectShadeTables[23], target.shadeTable);
  // Still allocated: released here, as the process would never do.
  std::free(oldFull);
  std::free(oldQuarter);
  std::free(oldTable);
  // Otherwise the entry would go on pointing at freed memory during later tests.
  ObjectShadeTables[22] = nullptr;
}

}  // namespace
