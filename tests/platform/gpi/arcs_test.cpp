/*
 * Draws ellipse outlines with GpiFullArc and judges them by the pixels they change. The fixture
 * keeps a copy of a patterned surface and selects the XOR mix, so an outline shows as differences
 * from that copy, and drawing it again must bring the copy back. ChangedOffsets turns the
 * differences into offsets from the centre, on which the tests check symmetry, distance from the
 * ideal curve, gaps and clipping. Because the comparison is always with the first state, an
 * outline has to be drawn a second time before another one is measured.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

// Coordinates run from 0 to 119, so 59 is the largest radius that fits whole around the centre 60,
// 60.
constexpr int32_t kSize = 120;
constexpr uint32_t kSeed = 5;
// The multiplier 1 in 16.16 fixed point, which draws the arc at the size its parameters give.
constexpr FIXED kOne = MAKEFIXED(1, 0);

// Offsets from the centre of the pixels an outline changed.
using Offsets = std::set<std::pair<int64_t, int64_t>>;

// How many of the eight pixels around an offset belong to the outline.
int Neighbours(const Offsets& outline, int64_t dx, int64_t dy) {
  // The offset itself is left out of the count. A result of 0 means a lone pixel, 1 the end of a
  // line, and 2 or more a pixel with the outline going on from it.
  int count = 0;
  for (int64_t ny = -1; ny <= 1; ++ny) {
    for (int64_t nx = -1; nx <= 1; ++nx) {
      count += (nx != 0 || ny != 0) && outline.count({dx + nx, dy + ny}) != 0 ? 1 : 0;
    }
  }
  return count;
}

// Holds the surface, its first pixels and a presentation space drawing on it. With XOR, a pixel
// hit twice within one outline would turn back and look untouched, so the tests also catch
// outlines that draw a shared joint twice.
class ArcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = MakePatternSurface(kSize, kSize, kSeed);
    original = ReadPixels(*surface);
    ps = GpiCreateSurfacePS(surface);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
    ASSERT_EQ(GpiSetColor(ps, CLR_PALEGRAY), 1);
  }
  void TearDown() override { GpiDestroyPS(ps); }

  // Sets the two half axes, moves to the centre and then draws, since the arc takes both from the
  // presentation space. The last two parameters stay zero, which keeps the axes parallel to the
  // surface's edges. The arc's own result is returned so that callers can also expect an error.
  LONG DrawEllipse(POINTL centre, LONG p, LONG q, FIXED multiplier = kOne) {
    const ARCPARAMS params{p, q, 0, 0};
    EXPECT_EQ(GpiSetArcParams(ps, &params), 1);
    EXPECT_EQ(GpiMove(ps, &centre), 1);
    return GpiFullArc(ps, DRO_OUTLINE, multiplier);
  }

  Offsets ChangedOffsets(POINTL centre) {
    const std::vector<uint32_t> now = ReadPixels(*surface);
    Offsets changed;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        if (now[y * kSize + x] != original[y * kSize + x]) {
          // The subtraction is done in 64 bits, because x minus a centre at INT_MIN does not fit
          // in 32.
          changed.insert({x - int64_t{centre.x}, y - int64_t{centre.y}});
        }
      }
    }
    return changed;
  }

  std::shared_ptr<PixelSurface> surface;
  std::vector<uint32_t> original;
  HPS ps = nullptr;
};

TEST_F(ArcTest, CirclesAreSymmetricInEightOctantsAtTheirRadiusAndTwiceRestore) {
  const POINTL centre{60, 60};
  for (LONG radius : {0, 1, 2, 3, 4, 5, 7, 10, 17, 31, 40, 59}) {
    SCOPED_TRACE(radius);
    ASSERT_EQ(DrawEllipse(centre, radius, radius), GPI_OK);
    const Offsets circle = ChangedOffsets(centre);
    for (const auto& [dx, dy] : circle) {
      // Swapping the axes and flipping either sign, checked for each pixel in turn, together reach
      // all eight octants.
      for (const auto& image : {std::pair{dy, dx}, std::pair{-dx, dy}, std::pair{dx, -dy}}) {
        EXPECT_EQ(circle.count(image), 1u) << dx << ", " << dy << " lacks its mirror image";
      }
      EXPECT_LE(std::fabs(std::hypot(double(dx), double(dy)) - radius), 0.5 + 1e-9)
          << dx << ", " << dy;
      // Radius 0 draws the centre alone, which has no neighbours.
      if (radius > 0) {
        EXPECT_GE(Neighbours(circle, dx, dy), 2) << dx << ", " << dy << ": the outline has a gap";
      }
    }
    for (const auto& axisPoint : {std::pair<int64_t, int64_t>{radius, 0}, {0, radius},
                                  {-radius, 0}, {0, -radius}}) {
      EXPECT_EQ(circle.count(axisPoint), 1u);
    }
    // One pixel per column in the flat octants: 8 per radius step, minus the shared joints.
    if (radius > 0) {
      // For radius 10 this is 4 * floor(14.14) = 56 pixels at least.
      EXPECT_GE(circle.size(), static_cast<size_t>(4 * std::floor(radius * std::sqrt(2.0))));
    }
    // The second drawing is a check and also the clean-up that the next radius depends on.
    ASSERT_EQ(DrawEllipse(centre, radius, radius), GPI_OK);
    EXPECT_EQ(ReadPixels(*surface), original);
  }
}

TEST_F(ArcTest, EllipsesHaveTheirAxesAndQuadrantSymmetryAndTwiceRestore) {
  const POINTL centre{60, 60};
  const struct {
    LONG p;
    // The pairs cover wide, tall, nearly round and very thin shapes, two that collapse to a line
    // and one with a negative half axis.
    LONG q;
  } cases[] = {{30, 10}, {10, 30}, {50, 49}, {3, 40}, {1, 2}, {0, 20}, {20, 0}, {-25, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " x " << c.q);
    // The sign of a half axis does not change the outline, so -25 by 12 is measured as 25 by 12.
    const int64_t a = std::llabs(c.p);
    const int64_t b = std::llabs(c.q);
    ASSERT_EQ(DrawEllipse(centre, c.p, c.q), GPI_OK);
    const Offsets ellipse = ChangedOffsets(centre);
    for (const auto& [dx, dy] : ellipse) {
      EXPECT_EQ(ellipse.count({-dx, dy}), 1u);
      EXPECT_EQ(ellipse.count({dx, -dy}), 1u);
      EXPECT_LE(std::llabs(dx), a);
      EXPECT_LE(std::llabs(dy), b);
      // A zero half axis would be a divisor below; those cases are checked as straight segments
      // instead.
      if (a > 0 && b > 0) {
        // Within half a pixel of the ideal outline along the axis the pixel was rounded on.
        const double yIdeal = b * std::sqrt(std::max(0.0, 1.0 - double(dx * dx) / double(a * a)));
        const double xIdeal = a * std::sqrt(std::max(0.0, 1.0 - double(dy * dy) / double(b * b)));
        // One axis is enough, because where the curve is steep the other one is far off. For 30 by
        // 10, a pixel at 30, 1 is a whole pixel from the ideal y of 0, but only 0.15 from the
        // ideal x of 29.85.
        EXPECT_TRUE(std::fabs(std::llabs(dy) - yIdeal) <= 0.5 + 1e-9 ||
                    std::fabs(std::llabs(dx) - xIdeal) <= 0.5 + 1e-9)
            << dx << ", " << dy;
      }
    }
    for (const auto& [dx, dy] : ellipse) {
      // A closed outline gives every pixel two neighbours; a segment's ends have one.
      EXPECT_GE(Neighbours(ellipse, dx, dy), a > 0 && b > 0 ? 2 : 1)
          << dx << ", " << dy << ": the outline has a gap";
    }
    for (const auto& extreme : {std::pair<int64_t, int64_t>{a, 0}, {-a, 0}, {0, b}, {0, -b}}) {
      EXPECT_EQ(ellipse.count(extreme), 1u) << extreme.first << ", " << extreme.second;
    }
    if (a == 0 || b == 0) {
      // For 0 by 20 the segment runs from -20 to 20, which is 41 pixels.
      EXPECT_EQ(ellipse.size(), static_cast<size_t>(2 * (a + b) + 1)) << "a straight segment";
    }
    ASSERT_EQ(DrawEllipse(centre, c.p, c.q), GPI_OK);
    EXPECT_EQ(ReadPixels(*surface), original);
  }
}

TEST_F(ArcTest, TheMultiplierScalesBothAxes) {
  const POINTL centre{60, 60};
  ASSERT_EQ(DrawEllipse(centre, 12, 6), GPI_OK);
  const Offsets plain = ChangedOffsets(centre);
  ASSERT_EQ(DrawEllipse(centre, 12, 6), GPI_OK);
  // The fraction 0x8000 of 0x10000 is one half, so 24 by 12 must give the same pixels as 12 by 6
  // with multiplier 1. The plain ellipse was erased just before, or the two would cancel out.
  ASSERT_EQ(DrawEllipse(centre, 24, 12, MAKEFIXED(0, 0x8000)), GPI_OK);
  EXPECT_EQ(ChangedOffsets(centre), plain);
  ASSERT_EQ(DrawEllipse(centre, 24, 12, MAKEFIXED(0, 0x8000)), GPI_OK);
  ASSERT_EQ(DrawEllipse(centre, 12, 6, 0), GPI_OK);
  EXPECT_EQ(ChangedOffsets(centre), (Offsets{{0, 0}})) << "multiplier 0: the centre alone";
}

TEST_F(ArcTest, ClippedOutlinesKeepTheirVisiblePixels) {
  // The same circle drawn inside a larger surface gives the expected pixels by translation.
  const int64_t radius = 70;
  // A radius of 70 around 200, 200 spans 130 to 270, so nothing is clipped here. Any nonzero pixel
  // counts as drawn, which relies on a new surface starting out as zeros.
  auto large = std::make_shared<PixelSurface>(400, 400);
  HPS largePs = GpiCreateSurfacePS(large);
  ASSERT_EQ(GpiSetMix(largePs, FM_XOR), 1);
  ASSERT_EQ(GpiSetColor(largePs, CLR_PALEGRAY), 1);
  const ARCPARAMS params{radius, radius, 0, 0};
  ASSERT_EQ(GpiSetArcParams(largePs, &params), 1);
  const POINTL largeCentre{200, 200};
  ASSERT_EQ(GpiMove(largePs, &largeCentre), 1);
  ASSERT_EQ(GpiFullArc(largePs, DRO_OUTLINE, kOne), GPI_OK);
  Offsets full;
  const std::vector<uint32_t> largePixels = ReadPixels(*large);
  for (int64_t y = 0; y < 400; ++y) {
    for (int64_t x = 0; x < 400; ++x) {
      if (largePixels[y * 400 + x] != 0) full.insert({x - 200, y - 200});
    }
  }
  GpiDestroyPS(largePs);

  // The centres lie on a corner, on an edge, outside and in the middle. From -71, 60 the circle
  // only reaches x = -1, so the expected set is empty; from 60, 60 only the parts towards the
  // corners are visible.
  for (POINTL centre : {POINTL{0, 0}, POINTL{119, 60}, POINTL{-50, 60}, POINTL{60, 180},
                        POINTL{130, -60}, POINTL{-71, 60}, POINTL{60, 60}}) {
    SCOPED_TRACE(testing::Message() << centre.x << ", " << centre.y);
    ASSERT_EQ(DrawEllipse(centre, radius, radius), GPI_OK);
    Offsets visible;
    for (const auto& [dx, dy] : full) {
      const int64_t x = centre.x + dx;
      const int64_t y = centre.y + dy;
      if (x >= 0 && y >= 0 && x < kSize && y < kSize) visible.insert({dx, dy});
    }
    // The sets must be equal, so clipping may neither lose a visible pixel nor shift or add one.
    EXPECT_EQ(ChangedOffsets(centre), visible);
    ASSERT_EQ(DrawEllipse(centre, radius, radius), GPI_OK);
    EXPECT_EQ(ReadPixels(*surface), original);
  }
}

TEST_F(ArcTest, HugeOutlinesDrawOnlyTheirVisiblePartAndTwiceRestore) {
  // The largest half axis that is accepted; one more is refused further down.
  const LONG largest = 1 << 24;
  const struct {
    POINTL centre;
    LONG radius;
  } cases[] = {
      {{60, largest + 60}, largest},  // the bottom of the circle crosses the surface
      {{INT_MAX, INT_MAX}, largest},
      {{INT_MIN, 60}, largest},
      {{60, 60}, largest},  // encloses the surface: nothing visible
  };
  for (const auto& c : cases) {
    ASSERT_EQ(DrawEllipse(c.centre, c.radius, c.radius), GPI_OK);
    const Offsets changed = ChangedOffsets(c.centre);
    for (const auto& [dx, dy] : changed) {
      // The tolerance is wider than for small circles, because neighbouring doubles near this
      // radius are already about 4e-9 apart.
      EXPECT_LE(std::fabs(std::hypot(double(dx), double(dy)) - c.radius), 0.5 + 1e-6);
    }
    ASSERT_EQ(DrawEllipse(c.centre, c.radius, c.radius), GPI_OK);
    EXPECT_EQ(ReadPixels(*surface), original);
  }
  ASSERT_EQ(DrawEllipse({60, largest + 60}, largest, largest), GPI_OK);
  // The lowest point is at y = 60. Sixty columns to the side the circle has risen by only 60 * 60
  // / (2 * radius), about 0.0001 pixel, so it crosses the surface as a flat row of 120 pixels.
  EXPECT_EQ(ChangedOffsets({60, largest + 60}).size(), static_cast<size_t>(kSize))
      << "one pixel in each column where the circle's bottom passes";
  ASSERT_EQ(DrawEllipse({60, largest + 60}, largest, largest), GPI_OK);

  // The limit holds for each half axis on its own and for the size after scaling: INT_MAX is a
  // multiplier of nearly 32768, which takes 1 << 20 to about 1 << 35. INT_MIN has no positive
  // counterpart in 32 bits.
  EXPECT_EQ(DrawEllipse({60, 60}, largest + 1, 5), GPI_ERROR);
  EXPECT_EQ(DrawEllipse({60, 60}, INT_MIN, INT_MIN), GPI_ERROR);
  EXPECT_EQ(DrawEllipse({60, 60}, 1 << 20, 1 << 20, INT_MAX), GPI_ERROR);
  EXPECT_EQ(ReadPixels(*surface), original);
}

TEST_F(ArcTest, TheCurrentPositionStaysAtTheCentre) {
  const POINTL centre{30, 40};
  ASSERT_EQ(DrawEllipse(centre, 10, 10), GPI_OK);
  // The second circle erases the first, so only the line is left to measure.
  ASSERT_EQ(DrawEllipse(centre, 10, 10), GPI_OK);
  const POINTL end{90, 40};
  // No move comes before the line, so it starts wherever the arc left the position. From x = 30 to
  // 90 it has 61 pixels; from the circle's right edge at 40 it would have 51.
  ASSERT_EQ(GpiLine(ps, &end), GPI_OK);
  const Offsets line = ChangedOffsets(centre);
  ASSERT_EQ(line.size(), 61u);
  // The set is ordered by dx first, so its first element is the leftmost pixel.
  EXPECT_EQ(line.begin()->first, 0) << "the line starts at the centre";
}

TEST_F(ArcTest, BadArgumentsAreRejected) {
  const ARCPARAMS params{10, 10, 0, 0};
  // Valid parameters are set first, so each refused arc below fails because of its own argument.
  ASSERT_EQ(GpiSetArcParams(ps, &params), 1);
  EXPECT_EQ(GpiSetArcParams(ps, nullptr), 0);
  EXPECT_EQ(GpiSetArcParams(nullptr, &params), 0);
  EXPECT_EQ(GpiFullArc(ps, DRO_OUTLINE + 1, kOne), GPI_ERROR);
  EXPECT_EQ(GpiFullArc(ps, 0, kOne), GPI_ERROR);
  EXPECT_EQ(GpiFullArc(ps, DRO_OUTLINE, -kOne), GPI_ERROR);
  EXPECT_EQ(GpiFullArc(nullptr, DRO_OUTLINE, kOne), GPI_ERROR);
  EXPECT_EQ(ReadPixels(*surface), original);
}

// The zoom tool's feedback: two circles about the window centre and a line to the pointer,
// drawn over a frame; drawing it a second time gives the frame back.
TEST_F(ArcTest, ToolFeedbackDrawnTwiceRestoresTheFrame) {
  // The order matters: both circles share one move because an arc leaves the position at the
  // centre, and the line comes last because it also starts there but moves the position to the
  // pointer.
  auto drawFeedback = [&] {
    const POINTL centre{60, 55};
    const POINTL pointer{101, 83};
    ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
    ASSERT_EQ(GpiSetColor(ps, CLR_GREEN), 1);
    const ARCPARAMS reference{23, 23, 0, 0};
    ASSERT_EQ(GpiSetArcParams(ps, &reference), 1);
    ASSERT_EQ(GpiMove(ps, &centre), 1);
    ASSERT_EQ(GpiFullArc(ps, DRO_OUTLINE, kOne), GPI_OK);
    // The pointer is 41, 28 from the centre, about 49.6 pixels away, so this circle passes close
    // to it.
    const ARCPARAMS through{49, 49, 0, 0};
    ASSERT_EQ(GpiSetArcParams(ps, &through), 1);
    ASSERT_EQ(GpiFullArc(ps, DRO_OUTLINE, kOne), GPI_OK);
    ASSERT_EQ(GpiSetColor(ps, CLR_CYAN), 1);
    ASSERT_EQ(GpiLine(ps, &pointer), GPI_OK);
  };
  drawFeedback();
  EXPECT_NE(ReadPixels(*surface), original);
  // The line crosses the circles in another colour, but each XOR is undone by its own repetition,
  // so overlaps are restored as well.
  drawFeedback();
  EXPECT_EQ(ReadPixels(*surface), original);
}

}  // namespace
