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
  std::vector<Vec3> xTable, yTable;
  PlaneWalk walk;
};

// The walk of the object under the view, with tables as the projection builds them.
WalkSetup SetUpWalk(const VoxelObject& object, const Mat4& view) {
  WalkSetup setup;
  auto row = [&](int r) {
    return Vec3{float(view.m[r][0]), float(view.m[r][1]), float(view.m[r][2])};
  };
  for (int32_t i = 0; i < object.sizeX; ++i) {
    setup.xTable.push_back(Vec3{float(i) * row(0).x, float(i) * row(0).y, float(i) * row(0).z});
  }
  for (int32_t j = 0; j < object.sizeY; ++j) {
    setup.yTable.push_back(Vec3{float(j) * row(1).x, float(j) * row(1).y, float(j) * row(1).z});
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
    // Turned, zoomed (also far beyond the buffer) and moved.
    const float zoom = trial % 17 == 0 ? 1e9f : real(0.3f, 5.0f);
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

}  // namespace
