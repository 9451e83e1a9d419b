#include "scene/object_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "geom/normal_directions.h"
#include "platform/files/file_store.h"
#include "scene/surface_normal.h"
#include "scene/voxel_image.h"
#include "tests/scene/scene_fixture.h"

namespace {

using Position = std::tuple<int32_t, int32_t, int32_t>;  // z, y, x: the order of the lists

class ObjectBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildDirectionTable(32); }
};

// The bounds of the full level's listed voxels and their middle, component by component.
void ExpectBounds(const VoxelObject& object, Vec3 min, Vec3 max, Vec3 centre) {
  const Vec3 actual[3] = {object.boundsMin, object.boundsMax, object.centre};
  const Vec3 expected[3] = {min, max, centre};
  const char* names[3] = {"boundsMin", "boundsMax", "centre"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << names[i];
    EXPECT_EQ(actual[i].y, expected[i].y) << names[i];
    EXPECT_EQ(actual[i].z, expected[i].z) << names[i];
  }
}

// Every listed voxel of a level, checking row order and the slice records on the way.
std::vector<Position> Listed(const VoxelObject& object, const VoxelSlice* slices) {
  std::vector<Position> listed;
  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = slices[k];
    EXPECT_EQ(slice.plane, k);
    EXPECT_EQ(slice.planeAgain, k);
    EXPECT_EQ(slice.planeZ, static_cast<float>(k));
    EXPECT_EQ(slice.reservedA, 0.0f);
    EXPECT_EQ(slice.reservedB, 0.0f);
    EXPECT_EQ(slice.voxels == nullptr, slice.count == 0) << "plane " << k;
    for (int32_t i = 0; i < slice.count; ++i) {
      const SurfaceVoxel& v = slice.voxels[i];
      EXPECT_EQ(v.spare, 0);
      const Position p{k, v.y, v.x};
      if (!listed.empty()) {
        EXPECT_LT(listed.back(), p) << "row order in plane " << k;
      }
      listed.push_back(p);
    }
  }
  return listed;
}

int32_t NormalIndexAt(const VoxelObject& object, int32_t x, int32_t y, int32_t z) {
  const VoxelSlice& slice = object.fullSlices[z];
  for (int32_t i = 0; i < slice.count; ++i)
    if (slice.voxels[i].x == x && slice.voxels[i].y == y) return slice.voxels[i].normalIndex;
  return -1;
}

TEST_F(ObjectBuild, SolidBoxListsExactlyItsOuterLayerWithOutwardNormals) {
  TestVolume volume(12, 11, 10);
  volume.fillBox(3, 2, 2, 8, 7, 6, 200);
  VoxelObject* object = BuildFromVolume("build-box.img", volume, 100);
  ASSERT_NE(object, nullptr);
  std::vector<Position> expected;
  for (int32_t z = 2; z <= 6; ++z)
    for (int32_t y = 2; y <= 7; ++y)
      for (int32_t x = 3; x <= 8; ++x)
        if (x == 3 || x == 8 || y == 2 || y == 7 || z == 2 || z == 6) expected.emplace_back(z, y, x);
  EXPECT_EQ(Listed(*object, object->fullSlices), expected);
  // The face centres point away from the box.
  EXPECT_EQ(NormalIndexAt(*object, 3, 4, 4), DirectionIndex(Vec3{-1, 0, 0}));
  EXPECT_EQ(NormalIndexAt(*object, 8, 4, 4), DirectionIndex(Vec3{1, 0, 0}));
  EXPECT_EQ(NormalIndexAt(*object, 5, 2, 4), DirectionIndex(Vec3{0, -1, 0}));
  EXPECT_EQ(NormalIndexAt(*object, 5, 7, 4), DirectionIndex(Vec3{0, 1, 0}));
  EXPECT_EQ(NormalIndexAt(*object, 5, 4, 2), DirectionIndex(Vec3{0, 0, -1}));
  EXPECT_EQ(NormalIndexAt(*object, 5, 4, 6), DirectionIndex(Vec3{0, 0, 1}));
  // Bounds of the listed voxels, and their middle.
  ExpectBounds(*object, {3, 2, 2}, {8, 7, 6}, {5.5f, 4.5f, 4});
  delete object;
}

TEST_F(ObjectBuild, VoxelsWithOnlyAnEmptyEdgeNeighbourAreNotListed) {
  // A solid block with one empty voxel inside: only its six face neighbours see it through a
  // face; the twelve that see it across an edge are not surface voxels.
  TestVolume volume(7, 7, 7);
  volume.fillBox(0, 0, 0, 6, 6, 6, 200);
  volume.at(3, 3, 3) = 0;
  VoxelObject* object = BuildFromVolume("build-hole.img", volume, 100);
  ASSERT_NE(object, nullptr);
  std::vector<Position> expected;
  for (int32_t y = 1; y <= 5; ++y)
    for (int32_t x = 1; x <= 5; ++x) expected.emplace_back(0, y, x);
  expected.emplace_back(2, 3, 3);
  expected.emplace_back(3, 2, 3);
  expected.emplace_back(3, 3, 2);
  expected.emplace_back(3, 3, 4);
  expected.emplace_back(3, 4, 3);
  expected.emplace_back(4, 3, 3);
  for (int32_t y = 1; y <= 5; ++y)
    for (int32_t x = 1; x <= 5; ++x) expected.emplace_back(6, y, x);
  EXPECT_EQ(Listed(*object, object->fullSlices), expected);
  delete object;
}

TEST_F(ObjectBuild, LoneVoxelIsListedWithTheNormalOfMinusX) {
  TestVolume volume(9, 9, 9);
  volume.at(4, 5, 3) = 90;
  VoxelObject* object = BuildFromVolume("build-lone.img", volume, 90);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Listed(*object, object->fullSlices), (std::vector<Position>{{3, 5, 4}}));
  // No gradient: the normal (1, 0, 0), negated.
  EXPECT_EQ(NormalIndexAt(*object, 4, 5, 3), DirectionIndex(Vec3{-1, 0, 0}));
  ExpectBounds(*object, {4, 5, 3}, {4, 5, 3}, {4, 5, 3});
  delete object;
}

struct ThresholdCase {
  const char* name;
  uint8_t density;
  int32_t threshold;
  bool listed;
};

TEST_F(ObjectBuild, ThresholdIsTheLowestSolidDensity) {
  const ThresholdCase cases[] = {
      {"at the threshold", 44, 44, true},   {"one below", 43, 44, false}, {"255 at 255", 255, 255, true},
      {"above 255 nothing", 255, 256, false}, {"1 at 1", 1, 1, true},
  };
  for (const ThresholdCase& c : cases) {
    TestVolume volume(5, 5, 5);
    volume.at(2, 2, 2) = c.density;
    VoxelObject* object = BuildFromVolume("build-threshold.img", volume, c.threshold);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->fullSlices[2].count, c.listed ? 1 : 0) << c.name;
    delete object;
  }
}

TEST_F(ObjectBuild, OutermostRowsAndColumnsAreNeverListedAndTheVolumeEndsInEmptyPlanes) {
  // All solid: in-plane every voxel has solid neighbours (the border too), so only the first
  // and last plane have surface voxels, and only off the border. Threshold 0 makes even the
  // zero densities solid; the planes beyond the volume stay empty all the same.
  struct Case {
    uint8_t density;
    int32_t threshold;
  };
  const Case cases[] = {{255, 128}, {0, 0}};
  for (const Case& c : cases) {
    TestVolume volume(8, 7, 4);
    volume.fillBox(0, 0, 0, 7, 6, 3, c.density);
    VoxelObject* object = BuildFromVolume("build-border.img", volume, c.threshold);
    ASSERT_NE(object, nullptr);
    std::vector<Position> expected;
    for (int32_t z : {0, 3})
      for (int32_t y = 1; y <= 5; ++y)
        for (int32_t x = 1; x <= 6; ++x) expected.emplace_back(z, y, x);
    EXPECT_EQ(Listed(*object, object->fullSlices), expected) << "threshold " << c.threshold;
    delete object;
  }
  // A solid voxel on the border alone.
  const Position border[] = {{2, 3, 0}, {2, 0, 3}, {2, 3, 7}, {2, 6, 3}};
  for (const auto& [z, y, x] : border) {
    TestVolume volume(8, 7, 4);
    volume.at(x, y, z) = 255;
    VoxelObject* object = BuildFromVolume("build-border.img", volume, 128);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Listed(*object, object->fullSlices).empty()) << x << "," << y;
    delete object;
  }
}

TEST_F(ObjectBuild, EmptyImageGivesEmptySlicesAndTheMiddleOfTheVolume) {
  TestVolume volume(10, 6, 5);
  VoxelObject* object = BuildFromVolume("build-empty.img", volume, 1);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(Listed(*object, object->fullSlices).empty());
  EXPECT_TRUE(Listed(*object, object->quarterSlices).empty());
  ExpectBounds(*object, {10, 6, 5}, {0, 0, 0}, {5, 3, 2.5f});
  EXPECT_EQ(object->sizeX, 10);
  EXPECT_EQ(object->sizeY, 6);
  EXPECT_EQ(object->sizeZ, 5);
  delete object;
}

TEST_F(ObjectBuild, QuarterLevelSamplesEveryFourthVoxelAndStoresFullLevelCoordinates) {
  TestVolume volume(240, 240, 6);
  volume.fillBox(0, 0, 1, 239, 239, 4, 255);
  // A hole the quarter level cannot see (off its sample grid) and one it can.
  volume.at(101, 101, 2) = 0;
  volume.at(100, 100, 2) = 0;
  VoxelObject* object = BuildFromVolume("build-quarter.img", volume, 128);
  ASSERT_NE(object, nullptr);
  const std::vector<Position> quarter = Listed(*object, object->quarterSlices);
  std::set<int32_t> xs;
  for (const auto& [z, y, x] : quarter) {
    EXPECT_EQ(x % 4, 0);
    EXPECT_EQ(y % 4, 0);
    xs.insert(x);
    xs.insert(y);
  }
  EXPECT_EQ(*xs.begin(), 4);
  EXPECT_EQ(*xs.rbegin(), 232);
  EXPECT_EQ(xs.size(), 58u);
  EXPECT_EQ(object->quarterSlices[1].count, 58 * 58);
  EXPECT_EQ(object->quarterSlices[4].count, 58 * 58);
  // The hole at (100, 100) is (25, 25) at the quarter level: its four in-plane neighbours
  // and the two across the planes.
  EXPECT_EQ(object->quarterSlices[2].count, 4);
  EXPECT_EQ(object->quarterSlices[3].count, 1);
  EXPECT_EQ(object->fullSlices[2].count, 6);  // the two holes share two neighbours
  // The planes of the quarter level lie four times closer: the normal of a front voxel
  // still points straight out.
  EXPECT_EQ(object->quarterSlices[1].voxels[0].normalIndex, DirectionIndex(Vec3{0, 0, -1}));
  EXPECT_EQ(object->quarterSlices[4].voxels[0].normalIndex, DirectionIndex(Vec3{0, 0, 1}));
  delete object;
}

TEST_F(ObjectBuild, BodyIsTakenFromPosition1024WhenTheDataOffsetIsBelow88) {
  TestVolume volume(5, 5, 5);
  volume.at(2, 3, 2) = 200;
  uint8_t header[VoxelImageHeaderSize];
  VoxelImageHeader fields = MakeVoxelImageHeader(5, 5, 5);
  fields.dataOffset = 0;
  EncodeVoxelImageHeader(fields, header);
  std::vector<uint8_t> bytes(1024 + volume.bytes.size(), 200);  // a body at 88 would be all solid
  std::memcpy(bytes.data(), header, sizeof(header));
  std::memcpy(bytes.data() + 1024, volume.bytes.data(), volume.bytes.size());
  FILE* file = OpenFile("build-offset.img", "wb, type= memory");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  VoxelObject* object = ReadVoxelImage("build-offset.img", 0, 0, 100);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Listed(*object, object->fullSlices), (std::vector<Position>{{2, 3, 2}}));
  delete object;
}

TEST_F(ObjectBuild, RejectedImagesBuildNothingAndTakeNoId) {
  struct Case {
    const char* name;
    size_t length;        // bytes of the file kept
    int32_t field;        // header word to change (byte offset), or -1
    uint32_t value;
  };
  const Case cases[] = {
      {"shorter than the header", 40, -1, 0}, {"wrong magic", 0, 0, 0x494D4433}, {"X zero", 0, 8, 0},
      {"Y negative", 0, 12, 0xFFFFFFF0},      {"Z zero", 0, 16, 0},             {"X too large", 0, 8, 2000},
      {"4 bits per voxel", 0, 20, 4},         {"body short", 88 + 63, -1, 0},   {"Z past the body", 0, 16, 1000},
  };
  for (const Case& c : cases) {
    uint8_t header[VoxelImageHeaderSize];
    EncodeVoxelImageHeader(MakeVoxelImageHeader(4, 4, 4), header);
    std::vector<uint8_t> bytes(header, header + sizeof(header));
    bytes.resize(88 + 64, 7);
    if (c.field >= 0)
      for (int i = 0; i < 4; ++i) bytes[c.field + i] = static_cast<uint8_t>(c.value >> (8 * i));
    if (c.length > 0) bytes.resize(c.length);
    FILE* file = OpenFile("build-reject.img", "wb, type= memory");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const int32_t before = VoxelObjectCount;
    EXPECT_EQ(ReadVoxelImage("build-reject.img", 0, 0, 1), nullptr) << c.name;
    EXPECT_EQ(VoxelObjectCount, before) << c.name;
  }
  EXPECT_EQ(ReadVoxelImage("build-never-written.img", 0, 0, 1), nullptr);
}

TEST(SurfaceNormal, IsTheUnitDensityGradientWithPlanesScaled) {
  struct Case {
    const char* name;
    int32_t gx, gy, gz;  // density steps per voxel along x, y, z
    float zScale;
    Vec3 expected;
  };
  const float r2 = 1.0f / std::sqrt(2.0f);
  const float r17 = 1.0f / std::sqrt(17.0f);
  const Case cases[] = {
      {"flat", 0, 0, 0, 1.0f, {1, 0, 0}},
      {"rising in x", 10, 0, 0, 1.0f, {1, 0, 0}},
      {"falling in y", 0, -3, 0, 1.0f, {0, -1, 0}},
      {"rising in z", 0, 0, 7, 0.25f, {0, 0, 1}},
      {"diagonal x z", 1, 0, 1, 1.0f, {r2, 0, r2}},
      {"diagonal x z, planes closer", 1, 0, 1, 0.25f, {r17, 0, 4 * r17}},
  };
  for (const Case& c : cases) {
    // Three planes of 3 x 3 densities, centre at 100.
    uint8_t densities[27];
    for (int32_t z = 0; z < 3; ++z)
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) densities[x + 3 * (y + 3 * z)] = uint8_t(100 + c.gx * (x - 1) + c.gy * (y - 1) + c.gz * (z - 1));
    Vec3 normal{};
    EXPECT_EQ(SurfaceNormal(densities + 9, 3, 3, 1, 1, c.zScale, &normal), 0);
    EXPECT_NEAR(normal.x, c.expected.x, 1e-6) << c.name;
    EXPECT_NEAR(normal.y, c.expected.y, 1e-6) << c.name;
    EXPECT_NEAR(normal.z, c.expected.z, 1e-6) << c.name;
  }
}

}  // namespace
