/*
 * Projects small hand-built voxel objects into a frame buffer and compares the written pixels,
 * shade references and depths with values worked out by hand. The fixture gives a test its buffer,
 * cleared redraw flags and a full-level plan; the test then fills the shade table, adds voxels,
 * sets objectToView and calls ProjectVoxelObject, whose result is 0 when done and non-zero when
 * abandoned. The redraw flags outlive a single test, so they are cleared on both sides of it. The
 * splat size and the abandonment rule are checked on their own, without a buffer.
 */
#include "render/projection/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "geom/matrix.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/pixel_region.h"
#include "shell/redraw_requests.h"
#include "tests/render/render_fixture.h"

namespace {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// A shade that is not negative makes a voxel drawable. The tests look at which voxel owns a pixel,
// not at this colour.
constexpr int32_t kVisible = 0x123456;

// The pixels of a width x height splat anchored at (x, y), clipped to the buffer.
PixelSet Splat(const BufferSize& size, int32_t x, int32_t y, int32_t width, int32_t height) {
  PixelSet pixels;
  for (int32_t j = y; j < y + height; ++j) {
    for (int32_t i = x; i < x + width; ++i) {
      // A splat anchored at (-1, 5) of 2 x 2 pixels keeps only (0, 5) and (0, 6).
      if (i >= 0 && j >= 0 && i < size.width && j < size.height) pixels.insert({i, j});
    }
  }
  return pixels;
}

class ProjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    // A request left pending would make the projection return 1 before it draws anything.
    RedrawFlags.store(0);
    UseFrameBuffer(renderer_, 64, 64);  // a 96 x 96 buffer
  }
  void TearDown() override { RedrawFlags.store(0); }

  Renderer renderer_;
  // A pass that projects at the full level.
  PassPlan plan_ = PlanForBuffer(RF_RENDER, false, BufferState{});
};

// The translation of the object, and the lower-left pixel of its splat before clipping, which may
// therefore be negative.
struct AnchorCase {
  float tx, ty;
  int32_t left, bottom;
};

// GoogleTest prints the parameter of a failed case through this operator.
std::ostream& operator<<(std::ostream& out, const AnchorCase& c) {
  return out << "moved by (" << c.tx << ", " << c.ty << ")";
}

class ProjectionRoundingTest : public ProjectionTest,
                               public testing::WithParamInterface<AnchorCase> {};

// The voxel sits at the object's origin, so the translation alone is its position. 2.5 must go to
// 2 and 3.5 to 4: adding a half and cutting would give 3 for the first, plain cutting 3 for the
// second.
TEST_P(ProjectionRoundingTest, AnchorsTheSplatAtTheHalfEvenRoundedPosition) {
  const AnchorCase c = GetParam();
  HandBuiltObject built(10, 0x808080, 8, 8, 1);
  built.FillShade(kVisible);
  built.AddFull(0, 0, 0, 3);
  built.object().objectToView = MatTranslate(Vec3{c.tx, c.ty, 0});
  ASSERT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  // Zoom 1 seen from the front: a 2 x 2 splat.
  EXPECT_EQ(WrittenPixels(renderer_), Splat(renderer_.size, c.left, c.bottom, 2, 2));
  // An anchor left of or below the buffer is moved to the nearest pixel that the splat still
  // covers, (0, 5) for the anchor (-1, 5). The reference holds the object id in its top byte and
  // the normal index below.
  EXPECT_EQ(ShadeRefAt(renderer_, std::max(c.left, 0), std::max(c.bottom, 0)), (10u << 24) | 3u);
}

INSTANTIATE_TEST_SUITE_P(Projection, ProjectionRoundingTest,
                         testing::Values(AnchorCase{2.5f, 0, 2, 0}, AnchorCase{3.5f, 0, 4, 0},
                                         AnchorCase{0, 0.5f, 0, 0}, AnchorCase{0, 1.5f, 0, 2},
                                         AnchorCase{2.49f, 6.51f, 2, 7},
                                         // Starting one pixel left of the buffer: column 0 only.
                                         AnchorCase{-1, 5, -1, 5},
                                         // One row below the buffer: row 0 only.
                                         AnchorCase{5, -1, 5, -1},
                                         // Over the top-right corner: one pixel.
                                         AnchorCase{95, 95, 95, 95}));

TEST_F(ProjectionTest, SplatsWhollyOutsideTheBufferWriteNothing) {
  HandBuiltObject built(10, 0x808080, 8, 8, 1);
  built.FillShade(kVisible);
  built.AddFull(0, 0, 0, 3);
  // At -2 the splat covers -2 and -1, just short of pixel 0; at 96 it starts just past the last
  // pixel, 95. The positions of 3e9 do not fit an int32 and must not wrap round into the buffer.
  for (Vec3 t : {Vec3{-2, 0, 0}, Vec3{96, 0, 0}, Vec3{0, -2, 0}, Vec3{0, 96, 0},
                 Vec3{-3e9f, 3e9f, 0}, Vec3{3e9f, -3e9f, 0}}) {
    built.object().objectToView = MatTranslate(t);
    EXPECT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  }
  EXPECT_TRUE(WrittenPixels(renderer_).empty());
}

TEST_F(ProjectionTest, EqualDepthKeepsTheFirstAndNearerWins) {
  struct Case {
    float secondZ;
    uint32_t expectedId;
  };
  // The first object lies at depth 0 and a larger z is nearer, so only the second at z 1 may take
  // the pixel.
  for (Case c : {Case{0.0f, 20}, Case{-1.0f, 20}, Case{1.0f, 21}}) {
    // Each case needs a new buffer, or the depths of the case before would decide the test.
    UseFrameBuffer(renderer_, 64, 64);
    HandBuiltObject first(20, 0x808080, 8, 8, 1);
    HandBuiltObject second(21, 0x808080, 8, 8, 1);
    for (HandBuiltObject* built : {&first, &second}) {
      built->FillShade(kVisible);
      built->AddFull(0, 2, 2, 1);
    }
    first.object().objectToView = MatIdentity();
    second.object().objectToView = MatTranslate(Vec3{0, 0, c.secondZ});
    ProjectVoxelObject(renderer_, first.object(), plan_);
    ProjectVoxelObject(renderer_, second.object(), plan_);
    EXPECT_EQ(ShadeRefAt(renderer_, 2, 2) >> 24, c.expectedId) << "second at z " << c.secondZ;
    EXPECT_EQ(DepthAt(renderer_, 2, 2), std::max(0.0f, c.secondZ));
  }
}

TEST_F(ProjectionTest, BackFacingVoxelsAreSkippedAndDoNotMoveTheRow) {
  HandBuiltObject built(10, 0x808080, 16, 8, 1);
  built.FillShade(kVisible);
  built.object().shadeTable[7] = -1;
  // Zoom 0.5 draws single pixels; x = 2, 4 (back-facing), 10 on one row.
  built.object().objectToView = MatScale(Vec3{0.5f, 0.5f, 0.5f});
  // The step must run from the last drawn voxel: x = 10 is 8 past x = 2, which gives 1 + 4 = 5. A
  // step of 6 counted from the skipped voxel would give 1 + 3 = 4.
  built.AddFull(0, 2, 4, 1);
  built.AddFull(0, 4, 4, 7);
  built.AddFull(0, 10, 4, 2);
  ASSERT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  EXPECT_EQ(WrittenPixels(renderer_), (PixelSet{{1, 2}, {5, 2}}));
  EXPECT_EQ(ShadeRefAt(renderer_, 5, 2) & 0xFFFFFF, 2u);
}

TEST_F(ProjectionTest, WhollyBackFacingObjectWritesNothing) {
  HandBuiltObject built(10, 0x808080, 8, 8, 2);
  built.FillShade(-1);
  built.object().objectToView = MatIdentity();
  for (int16_t x = 1; x < 6; ++x) built.AddFull(1, x, 3, 4);
  EXPECT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  EXPECT_TRUE(WrittenPixels(renderer_).empty());
}

TEST_F(ProjectionTest, KeepBufferDrawsNothingAndIsDone) {
  HandBuiltObject built(10, 0x808080, 8, 8, 1);
  built.FillShade(kVisible);
  built.AddFull(0, 1, 1, 1);
  built.object().objectToView = MatIdentity();
  plan_ = PlanForBuffer(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER, false,
                        BufferState{true, true, true, false});
  // The plan comes from both the flags and the buffer state, so the precondition is checked before
  // the projection is.
  ASSERT_TRUE(plan_.keepBuffer);
  RedrawFlags.store(RF_REPAINT);  // a pending request does not matter either
  EXPECT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  EXPECT_TRUE(WrittenPixels(renderer_).empty());
}

TEST_F(ProjectionTest, PendingRequestOnEntryAbandonsBeforeDrawing) {
  HandBuiltObject built(10, 0x808080, 8, 8, 1);
  built.FillShade(kVisible);
  built.AddFull(0, 1, 1, 1);
  built.object().objectToView = MatIdentity();
  // The request is there before the call, so the check on entry meets it and gives 1, the early
  // result.
  RedrawFlags.store(RF_REPAINT | RF_RENDER);
  EXPECT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 1);
  EXPECT_TRUE(WrittenPixels(renderer_).empty());
}

TEST_F(ProjectionTest, ObjectsThatCannotBeDrawnWriteNothing) {
  // The background's id, a volume wider than the position tables, no shade table.
  HandBuiltObject background(255, 0x808080, 8, 8, 1);
  // One voxel more than the tables hold is the smallest width that must be refused.
  HandBuiltObject wide(11, 0x808080, ProjectionTableSize + 1, 8, 1);
  HandBuiltObject untabled(12, 0x808080, 8, 8, 1);
  for (HandBuiltObject* built : {&background, &wide, &untabled}) {
    built->FillShade(kVisible);
    built->AddFull(0, 1, 1, 1);
    built->object().objectToView = MatIdentity();
  }
  // The pointer is taken away only after FillShade has run and is put back below, so that the
  // object is destroyed as it was built.
  ShadeTable* untabledTable = untabled.object().shadeTable;
  untabled.object().shadeTable = nullptr;
  for (HandBuiltObject* built : {&background, &wide, &untabled}) {
    EXPECT_EQ(ProjectVoxelObject(renderer_, built->object(), plan_), 0)
        << "object " << built->object().id;
  }
  untabled.object().shadeTable = untabledTable;
  EXPECT_TRUE(WrittenPixels(renderer_).empty());
}

TEST(ProjectionAbandonment, IsEarlyWithinTheFirstTenthOfThePlanes) {
  struct Case {
    int32_t plane, sizeZ, expected;
  };
  // The result is early while 10 x plane <= sizeZ: plane 5 of 50 gives 50 <= 50, plane 6 gives 60
  // > 50. Plane 2 of 19 gives 20 > 19, so a tenth is not rounded up.
  for (Case c : {Case{0, 50, 1}, Case{5, 50, 1}, Case{6, 50, 2}, Case{49, 50, 2}, Case{0, 1, 1},
                 Case{1, 10, 1}, Case{2, 19, 2}, Case{1, 9, 2}}) {
    EXPECT_EQ(AbandonedResult(c.plane, c.sizeZ), c.expected)
        << "plane " << c.plane << " of " << c.sizeZ;
  }
}

TEST_F(ProjectionTest, QuarterLevelAdvancesByTheXTableEntryOfTheStep) {
  HandBuiltObject built(10, 0x808080, 16, 8, 1);
  built.FillShade(kVisible);
  // Only the quarter level holds these voxels; x = 0, 4, 8 at zoom 1.1 land at 0, 4.4, 8.8.
  built.AddQuarter(0, 0, 0, 1);
  built.AddQuarter(0, 4, 0, 2);
  built.AddQuarter(0, 8, 0, 3);
  built.object().objectToView = MatScale(Vec3{1.1f, 1.1f, 1.1f});
  plan_.quarter = true;
  ASSERT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  // Quarter splats at this zoom are 5 x 5; later voxels only take pixels the first left.
  PixelSet expected = Splat(renderer_.size, 0, 0, 5, 5);
  // The width is 4 x 1.1 + 0.01 = 4.41, cut to 4, plus 1. The anchors 4.4 and 8.8 round to 4 and
  // 9.
  for (auto p : Splat(renderer_.size, 4, 0, 5, 5)) expected.insert(p);
  for (auto p : Splat(renderer_.size, 9, 0, 5, 5)) expected.insert(p);
  EXPECT_EQ(WrittenPixels(renderer_), expected);
  // Column 4 lies in the first splat (0 to 4) and the second (4 to 8) at equal depth, so the first
  // keeps it. Column 9 is past both.
  EXPECT_EQ(ShadeRefAt(renderer_, 4, 0) & 0xFF, 1u);
  EXPECT_EQ(ShadeRefAt(renderer_, 8, 0) & 0xFF, 2u);
  EXPECT_EQ(ShadeRefAt(renderer_, 9, 0) & 0xFF, 3u);

  plan_.quarter = false;
  // Without a new buffer the quarter splats would still be there and hide what the full level
  // does.
  UseFrameBuffer(renderer_, 64, 64);
  EXPECT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  EXPECT_TRUE(WrittenPixels(renderer_).empty()) << "the full level has no voxels";
}

TEST(SplatSize, FollowsTheImageOfOneVoxelStep) {
  struct Case {
    float zoom, step;
    int width, height;
    bool onePixel;
  };
  // A side is the extent plus 0.01, cut to a whole number, plus 1. Zoom 0.98 gives 0.99, cut to 0,
  // hence a single pixel; zoom 0.5 with step 4 gives 2.01, hence 3.
  for (Case c : {Case{1, 1, 2, 2, false}, Case{0.98f, 1, 1, 1, true}, Case{2, 1, 3, 3, false},
                 Case{1, 4, 5, 5, false}, Case{0.5f, 4, 3, 3, false}}) {
    Vec3 r0{c.zoom, 0, 0}, r1{0, c.zoom, 0}, r2{0, 0, c.zoom};
    SplatSize s = ComputeSplatSize(r0, r1, r2, c.step);
    EXPECT_EQ(s.width, c.width) << "zoom " << c.zoom << " step " << c.step;
    EXPECT_EQ(s.height, c.height) << "zoom " << c.zoom << " step " << c.step;
    EXPECT_EQ(s.onePixel, c.onePixel) << "zoom " << c.zoom << " step " << c.step;
  }
  // Turned 45 degrees about x: the z step shows as one pixel up and widens the splat.
  const float c = static_cast<float>(std::cos(std::numbers::pi / 4));
  SplatSize s = ComputeSplatSize(Vec3{1, 0, 0}, Vec3{0, c, c}, Vec3{0, -c, c}, 1);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 2);  // the y and z steps span 1.41 pixels
  // The step lengthens only the x and y rows; the z row counts once at either level.
  s = ComputeSplatSize(Vec3{1, 0, 0}, Vec3{0, c, c}, Vec3{0, -c, c}, 4);
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 4);  // 4 x 0.707 + 0.707 = 3.54
}

TEST_F(ProjectionTest, CoverageHoldsEveryWrittenPixel) {
  HandBuiltObject built(10, 0x808080, 64, 64, 8);
  built.FillShade(kVisible);
  for (int32_t k = 0; k < 8; ++k) {
    for (int16_t y = 0; y < 64; y += 3) {
      for (int16_t x = static_cast<int16_t>(k); x < 64; x += 5) built.AddFull(k, x, y, 1);
    }
  }
  // Turned, zoomed and moved so that part of the object hangs over the left and bottom edges.
  built.object().objectToView =
      MatMultiply(MatMultiply(MatRotateZ(0.5), MatRotateX(-0.3)),
                  MatMultiply(MatScale(Vec3{1.3f, 1.3f, 1.3f}), MatTranslate(Vec3{-20, -15, 0})));
  // Emptied first, so that the region afterwards comes from this projection alone.
  renderer_.frame.coverage = EmptyRegion;
  ASSERT_EQ(ProjectVoxelObject(renderer_, built.object(), plan_), 0);
  const PixelSet written = WrittenPixels(renderer_);
  // With no written pixels the loop below would pass without testing anything.
  ASSERT_FALSE(written.empty());
  const RECTL c = renderer_.frame.coverage;
  EXPECT_GE(c.xLeft, 0);
  EXPECT_GE(c.yBottom, 0);
  EXPECT_LE(c.xRight, renderer_.size.width);
  EXPECT_LE(c.yTop, renderer_.size.height);
  for (auto [x, y] : written) {
    // The right and top edges are exclusive. The region may be larger than the written pixels, but
    // never smaller.
    ASSERT_TRUE(x >= c.xLeft && x < c.xRight && y >= c.yBottom && y < c.yTop)
        << "pixel (" << x << ", " << y << ") outside the coverage";
  }
}

}  // namespace
