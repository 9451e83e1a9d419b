#include "render/projection/plane_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/matrix.h"
#include "render/projection/projection.h"
#include "tests/render/render_fixture.h"

namespace {

bool SameAnchor(const SplatAnchor& a, const SplatAnchor& b) {
  return a.x == b.x && a.y == b.y && a.packed == b.packed;
}

// The splat of the anchor reaches a row of the range.
bool Reaches(const SplatAnchor& a, const RowRange& rows) {
  return static_cast<int64_t>(a.y) + rows.splatHeight > rows.bottom && a.y < rows.top;
}

struct WalkSetup {
  std::vector<PositionStep> xTable, yTable;
  PlaneWalk walk;
};

// The walk of the object under the view, with tables as the projection builds them.
WalkSetup SetUpWalk(const VoxelObject& object, const Mat4& view) {
  WalkSetup setup;
  auto row = [&](int r) {
    return Vec3{float(view.m[r][0]), float(view.m[r][1]), float(view.m[r][2])};
  };
  for (int32_t i = 0; i < object.sizeX; ++i) {
    setup.xTable.push_back(PositionStep{float(i) * row(0).x, float(i) * row(0).y, float(i) * row(0).z});
  }
  for (int32_t j = 0; j < object.sizeY; ++j) {
    setup.yTable.push_back(PositionStep{float(j) * row(1).x, float(j) * row(1).y, float(j) * row(1).z});
  }
  setup.walk = PlaneWalk{object.shadeTable,
                         uint32_t(object.id) << 24,
                         setup.xTable.data(),
                         setup.yTable.data(),
                         row(2),
                         row(3),
                         object.sizeX,
                         object.sizeY};
  return setup;
}

// Random planes (in row order, as every voxel list is), views and bands: the rows walk must
// give exactly the anchors of the whole walk that reach the band, in the same order, and the
// bounds of those alone.
TEST(WalkPlaneRows, GivesTheWholeWalksAnchorsThatReachTheRows) {
  std::mt19937 random(11);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto real = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  int walked = 0, skipped = 0;
  for (int trial = 0; trial < 300; ++trial) {
    HandBuiltObject built(12, 0x808080, 64, 64, 3);
    for (int i = 0; i < 64; ++i) built.object().shadeTable[i] = uniform(0, 4) == 0 ? -1 : 1;
    for (int16_t y = 0; y < 64; ++y) {
      for (int16_t x = 0; x < 64; ++x) {
        if (uniform(0, 3) == 0) built.AddFull(1, x, y, int16_t(uniform(0, 63)));
      }
    }
    // Turned, zoomed (also far beyond the buffer, and to positions beyond int32 or not a
    // number, whose anchors the bounds must still hold) and moved.
    const float zoom = trial % 17 == 0   ? 1e9f
                       : trial % 23 == 0 ? 1e30f
                       : trial % 29 == 0 ? NAN
                                         : real(0.3f, 5.0f);
    Mat4 view = MatMultiply(MatMultiply(MatRotateX(real(-3, 3)), MatRotateY(real(-3, 3))),
                            MatRotateZ(real(-3, 3)));
    view = MatMultiply(MatMultiply(view, MatScale(Vec3{zoom, zoom, zoom})),
                       MatTranslate(Vec3{real(-50, 300), real(-50, 300), real(-50, 50)}));
    const WalkSetup setup = SetUpWalk(built.object(), view);
    const VoxelSlice& slice = built.object().fullSlices[1];

    std::vector<SplatAnchor> whole(slice.count), part(slice.count);
    AnchorBounds wholeBounds, partBounds;
    whole.resize(WalkPlane(setup.walk, slice, whole.data(), wholeBounds));
    const int32_t bottom = uniform(-20, 240);
    const RowRange rows{bottom, bottom + uniform(1, 80), uniform(1, 20)};
    part.resize(WalkPlaneRows(setup.walk, slice, rows, part.data(), partBounds));

    AnchorBounds anchorsBounds;
    for (const SplatAnchor& a : whole) {
      anchorsBounds = BoundsUnion(anchorsBounds, AnchorBounds{a.x, a.y, a.x, a.y});
    }
    EXPECT_EQ(wholeBounds.minX, anchorsBounds.minX) << "trial " << trial;
    EXPECT_EQ(wholeBounds.minY, anchorsBounds.minY) << "trial " << trial;
    EXPECT_EQ(wholeBounds.maxX, anchorsBounds.maxX) << "trial " << trial;
    EXPECT_EQ(wholeBounds.maxY, anchorsBounds.maxY) << "trial " << trial;

    std::vector<SplatAnchor> reaching;
    AnchorBounds reachingBounds;
    for (const SplatAnchor& a : whole) {
      if (!Reaches(a, rows)) continue;
      reaching.push_back(a);
      reachingBounds = BoundsUnion(reachingBounds, AnchorBounds{a.x, a.y, a.x, a.y});
    }
    ASSERT_EQ(part.size(), reaching.size()) << "trial " << trial;
    for (size_t i = 0; i < part.size(); ++i) {
      ASSERT_TRUE(SameAnchor(part[i], reaching[i]))
          << "trial " << trial << ": anchor " << i << " at (" << part[i].x << ", " << part[i].y
          << ") should be at (" << reaching[i].x << ", " << reaching[i].y << ")";
    }
    EXPECT_EQ(partBounds.minX, reachingBounds.minX) << "trial " << trial;
    EXPECT_EQ(partBounds.minY, reachingBounds.minY) << "trial " << trial;
    EXPECT_EQ(partBounds.maxX, reachingBounds.maxX) << "trial " << trial;
    EXPECT_EQ(partBounds.maxY, reachingBounds.maxY) << "trial " << trial;
    walked += static_cast<int>(part.size());
    skipped += static_cast<int>(whole.size() - part.size());
  }
  // The rows walk passes over rows, or it tests nothing.
  EXPECT_GT(skipped, walked / 4);
}

// Position tables with one entry that is not a number among ordinary ones: the anchor of the
// voxel that takes it carries INT32_MIN, and the bounds must hold it wherever it comes in the
// plane's order.
TEST(WalkPlane, BoundsHoldTheAnchorsOfPositionsThatAreNotNumbers) {
  std::vector<PositionStep> xTable, yTable;
  for (int i = 0; i < 8; ++i) {
    xTable.push_back(PositionStep{1.5f * float(i), 0.25f * float(i), 0.125f * float(i)});
    yTable.push_back(PositionStep{-0.5f * float(i), 2.0f * float(i), 0.0f});
  }
  const ShadeTable shade[1] = {1};
  for (int bad = 0; bad < 8; ++bad) {
    std::vector<PositionStep> xs = xTable;
    xs[bad].y = NAN;
    std::vector<SurfaceVoxel> voxels;
    // Row y starts at x = y, so that every entry starts a row, and ends at x = 7.
    for (int16_t y = 0; y < 8; ++y) {
      for (int16_t x = y; x < 8; x = int16_t(x + 7 - y + (x == 7))) {
        voxels.push_back(SurfaceVoxel{x, y, 0, 0});
      }
    }
    voxels.push_back(SurfaceVoxel{});
    VoxelSlice slice{};
    slice.count = static_cast<int32_t>(voxels.size()) - 1;
    slice.planeZ = 0.0f;
    slice.voxels = voxels.data();
    const PlaneWalk walk{shade,         0,   xs.data(), yTable.data(), Vec3{0, 0, 1},
                         Vec3{10, 20, 0}, 8, 8};
    std::vector<SplatAnchor> anchors(voxels.size());
    AnchorBounds bounds;
    anchors.resize(WalkPlane(walk, slice, anchors.data(), bounds));
    AnchorBounds expected;
    for (const SplatAnchor& a : anchors) {
      expected = BoundsUnion(expected, AnchorBounds{a.x, a.y, a.x, a.y});
    }
    EXPECT_EQ(expected.minY, INT32_MIN) << "entry " << bad;
    EXPECT_EQ(bounds.minX, expected.minX) << "entry " << bad;
    EXPECT_EQ(bounds.minY, expected.minY) << "entry " << bad;
    EXPECT_EQ(bounds.maxX, expected.maxX) << "entry " << bad;
    EXPECT_EQ(bounds.maxY, expected.maxY) << "entry " << bad;
  }
}

}  // namespace
