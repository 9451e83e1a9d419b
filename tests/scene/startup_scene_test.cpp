/*
 * Builds the startup scene once for the whole suite, then checks its ids, list entries, pivots,
 * image file and surface voxels, the voxels against a separate plain pipeline that generates,
 * smooths and classifies each volume anew. The tests share global objects, the view state and the
 * redraw flags, so they rely on running in declaration order within one process. The last test
 * builds the scene a second time and leaves eight list entries, where an earlier test expects
 * four.
 */
#include "scene/startup_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geom/normal_directions.h"
#include "geom/view_state.h"
#include "platform/files/file_store.h"
#include "shell/redraw_requests.h"
#include "tests/scene/plain_reference_fixture.h"
#include "tests/scene/scene_fixture.h"

namespace {

constexpr int32_t Side = 240;
constexpr int32_t Planes = 50;

// The digest of the four objects' surface voxels at both levels, taken once the build had
// been checked against the plain definitions below.
constexpr uint64_t GoldenDigest = 0xe1c514b629055cabull;

struct Expected {
  int32_t threshold;
  int32_t colour;
  Vec3 centre;
};
// Same order as StartupObjects and as the plain generators further down, since one index runs
// through all three. The thresholds feed the plain classification; x and y of the centres are half
// of Side.
const Expected Objects[4] = {
    {44, 0xFFFF00, {120, 120, 25}},
    {20, 0xFF9F45, {120, 120, 25}},
    {40, 0xFFEF5F, {120, 120, 20}},
    {40, 0xEFFF5F, {120, 120, 20}},
};

int32_t IdsBeforeBuild[4];
int32_t CountBeforeBuild;

// Multiplying by 31 before each addition makes the result depend on the objects' order; the
// unsigned arithmetic wraps on overflow.
uint64_t SceneDigest() {
  uint64_t digest = 0;
  for (const VoxelObject& object : StartupObjects) digest = digest * 31 + SliceDigest(object);
  return digest;
}

class StartupScene : public ::testing::Test {
 protected:
  // Ids and count are copied first because the build gives the four objects new ids. The direction
  // table has to exist before the build, which turns normals into indices.
  static void SetUpTestSuite() {
    for (int i = 0; i < 4; ++i) IdsBeforeBuild[i] = StartupObjects[i].id;
    CountBeforeBuild = VoxelObjectCount;
    // The table in use for the whole run, as the main routine builds it.
    BuildDirectionTable(32);
    // Cleared so that the bits seen later come from the build.
    RedrawFlags.store(0);
    BuildStartupScene();
  }
};

TEST_F(StartupScene, StaticObjectsTookTheFirstIds) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IdsBeforeBuild[i], i);
  EXPECT_EQ(CountBeforeBuild, 4);
}

TEST_F(StartupScene, ListsTheFourObjectsInOrderWithTheirPivots) {
  const SceneList& scene = TheViewState.scene;
  ASSERT_EQ(scene.count.load(), 4);
  for (int i = 0; i < 4; ++i) {
    const VoxelObject& object = StartupObjects[i];
    EXPECT_EQ(scene.items[i], &object);
    EXPECT_EQ(scene.kinds[i], 2);
    EXPECT_EQ(object.kind, 2);
    // The built objects took the counts 4..7, and the targets carry them with their tables.
    EXPECT_EQ(object.id, 4 + i);
    EXPECT_EQ(ObjectShadeTables[object.id], object.shadeTable);
    EXPECT_EQ(object.colour, Objects[i].colour);
    EXPECT_EQ(object.centre.x, Objects[i].centre.x) << i;
    EXPECT_EQ(object.centre.y, Objects[i].centre.y) << i;
    EXPECT_EQ(object.centre.z, Objects[i].centre.z) << i;
    EXPECT_EQ(object.sizeX, Side);
    EXPECT_EQ(object.sizeZ, Planes);
  }
  EXPECT_EQ(VoxelObjectCount, 8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ObjectShadeTables[i], nullptr) << "released with the static arrays";
  // The view's pivot equals the centre of the first two objects; the last two have their own at z
  // 20.
  EXPECT_EQ(TheViewState.pivot.x, 120.0f);
  EXPECT_EQ(TheViewState.pivot.y, 120.0f);
  EXPECT_EQ(TheViewState.pivot.z, 25.0f);
  // The mask picks out bits 0, 1, 2 and 4, which must all be set; other bits may be set or not.
  EXPECT_EQ(RedrawFlags.load() & 0x17u, 0x17u);
}

TEST_F(StartupScene, LeavesTheLastImageInTheMemoryFile) {
  FILE* file = OpenFile("test.img", "rb");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 0, SEEK_END);
  // 88 bytes, then one byte per voxel: 240 * 240 * 50 = 2880000, so 2880088 in all.
  EXPECT_EQ(std::ftell(file), 88 + Side * Side * Planes);
  std::fclose(file);
}

TEST_F(StartupScene, EveryPlaneMatchesThePlainDefinitionsAtBothLevels) {
  // Generated, smoothed, classified and quantised without any of the code under test.
  void (*const plainGenerators[4])(PlainVolume&) = {PlainClockCase, PlainClockTicks, PlainMinuteHand, PlainHourHand};
  const PlainDirections directions(32);
  for (int i = 0; i < 4; ++i) {
    PlainVolume raw(Side, Side, Planes);
    plainGenerators[i](raw);
    const PlainVolume smoothed = PlainSmooth(raw);
    const VoxelObject& object = StartupObjects[i];
    int32_t totals[2] = {0, 0};
    for (int level = 0; level < 2; ++level) {
      const VoxelSlice* slices = level == 0 ? object.fullSlices : object.quarterSlices;
      const auto expected = PlainLevel(smoothed, Objects[i].threshold, level == 0 ? 1 : 4, directions);
      for (int32_t z = 0; z < Planes; ++z) {
        const std::vector<PlainVoxel>& plane = expected[size_t(z)];
        // An ASSERT, because the loop below indexes the slice's voxels by the expected plane's
        // size and could read past a shorter array.
        ASSERT_EQ(slices[z].count, int32_t(plane.size())) << "object " << i << " level " << level << " plane " << z;
        totals[level] += slices[z].count;
        for (size_t v = 0; v < plane.size(); ++v) {
          const SurfaceVoxel& got = slices[z].voxels[v];
          ASSERT_EQ(got.x, plane[v].x) << "object " << i << " plane " << z;
          ASSERT_EQ(got.y, plane[v].y) << "object " << i << " plane " << z;
          ASSERT_EQ(got.normalIndex, plane[v].normalIndex)
              << "object " << i << " level " << level << " voxel " << got.x << "," << got.y << "," << z;
          ASSERT_EQ(got.spare, 0);
        }
      }
    }
    // Two empty results would agree plane by plane, so each level must also hold at least one
    // voxel.
    EXPECT_GT(totals[0], 0);
    EXPECT_GT(totals[1], 0);
    std::printf("object %d: %d full, %d quarter surface voxels\n", i + 1, totals[0], totals[1]);
  }
}

// What a target held before a second build, which a render pass may still be drawing.
struct HeldMembers {
  VoxelSlice* full;
  VoxelSlice* quarter;
  ShadeTable* table;
  int32_t id;
};

TEST_F(StartupScene, SecondBuildGivesTheSameVoxelsAndAppendsFourMoreEntries) {
  const uint64_t first = SceneDigest();
  std::printf("scene digest %016llx\n", static_cast<unsigned long long>(first));
  HeldMembers held[4];
  for (int i = 0; i < 4; ++i) {
    const VoxelObject& object = StartupObjects[i];
    // The pointers are copied before the second build replaces them in the objects; afterwards
    // this copy is what the test uses to check and free the first build's memory.
    held[i] = HeldMembers{object.fullSlices, object.quarterSlices, object.shadeTable, object.id};
  }
  BuildStartupScene();
  EXPECT_EQ(SceneDigest(), first);
  EXPECT_EQ(GoldenDigest, first);
  const SceneList& scene = TheViewState.scene;
  ASSERT_EQ(scene.count.load(), 8);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scene.items[4 + i], &StartupObjects[i]);
    EXPECT_EQ(StartupObjects[i].id, 8 + i);
    EXPECT_EQ(ObjectShadeTables[8 + i], StartupObjects[i].shadeTable);
    // The objects were in the list: the first build's members stay allocated and registered.
    EXPECT_EQ(ObjectShadeTables[held[i].id], held[i].table);
    EXPECT_NE(StartupObjects[i].fullSlices, held[i].full);
  }
  // Released here, so that the leak checker sees only what the build itself leaves behind.
  for (const HeldMembers& members : held) {
    // The voxel arrays go first, since the pointers to them lie in the slice arrays freed after
    // this loop.
    for (int32_t k = 0; k < Planes; ++k) {
      std::free(members.full[k].voxels);
      std::free(members.quarter[k].voxels);
    }
    std::free(members.full);
    std::free(members.quarter);
    std::free(members.table);
    // The registry still holds the freed table under the old id, so the entry is cleared to leave
    // no dangling pointer.
    ObjectShadeTables[members.id] = nullptr;
  }
}

}  // namespace
