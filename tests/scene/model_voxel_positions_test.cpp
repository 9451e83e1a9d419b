// Making a model's voxels unique by position, the last one at a position winning.
#include "scene/model_voxel_positions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace {

// The count is of voxels drawn, not of distinct positions.
struct BoxCase {
  const char* name;
  std::array<int32_t, 3> boxMin;
  std::array<int32_t, 3> boxSize;
  int32_t voxels;
};

// Boxes whose index needs no bits at all, one digit, two and three.
const BoxCase BoxCases[] = {
    {"one_position", {5, -3, 7}, {1, 1, 1}, 50},
    {"small", {-2, -2, -2}, {3, 4, 5}, 200},
    {"flat_wide", {-1024, 0, 0}, {2048, 1, 2}, 3000},
    {"model_sized", {0, 0, 0}, {256, 256, 256}, 20000},
    {"whole_scene", {-1000, -2000, 30000 - 2048}, {2048, 2048, 2048}, 20000},
};

class KeepLast : public testing::TestWithParam<BoxCase> {};

TEST_P(KeepLast, KeepsTheLastVoxelOfEachPositionSortedZYX) {
  const BoxCase& c = GetParam();
  // The fixed seed gives the same voxels on each run.
  std::mt19937 random(7);
  std::vector<ModelVoxel> voxels;
  std::map<std::tuple<int, int, int>, uint8_t> expected;
  for (int32_t i = 0; i < c.voxels; ++i) {
    // Few distinct positions per axis, so that many voxels meet.
    auto along = [&](int axis) {
      const int32_t choices = std::min(c.boxSize[axis], 6);
      const int32_t pick = static_cast<int32_t>(random() % choices);
      // The last choice is moved to the box's far edge: a side of 256 yields 0 to 4 and 255, so
      // high index digits are used too. A side of 1 yields only its minimum.
      return c.boxMin[axis] + (pick == choices - 1 ? c.boxSize[axis] - 1 : pick);
    };
    const ModelVoxel voxel{static_cast<int16_t>(along(0)), static_cast<int16_t>(along(1)),
                           static_cast<int16_t>(along(2)), static_cast<uint8_t>(1 + random() % 255), 0};
    voxels.push_back(voxel);
    // Assignment lets the last voxel win, and the key order z, y, x makes the map iterate in the
    // order expected of the result. At most 6 * 6 * 6 = 216 positions exist, so 20000 voxels must
    // collide.
    expected[{voxel.z, voxel.y, voxel.x}] = voxel.colourIndex;
  }
  KeepLastVoxelAtEachPosition(voxels, c.boxMin, c.boxSize);
  // This has to stop the test on a mismatch, since the loop below advances the map's iterator once
  // per voxel and could run past its end.
  ASSERT_EQ(voxels.size(), expected.size());
  auto want = expected.begin();
  for (const ModelVoxel& voxel : voxels) {
    EXPECT_EQ(std::make_tuple(int{voxel.z}, int{voxel.y}, int{voxel.x}), want->first);
    EXPECT_EQ(voxel.colourIndex, want->second);
    ++want;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, KeepLast, testing::ValuesIn(BoxCases),
                         [](const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

}  // namespace
