/*
 * Draws lines with GpiMove and GpiLine on a small patterned surface and checks which pixels differ
 * afterwards from a copy taken before. Where the mix is exclusive-or, drawing the same line again
 * puts the surface back, so one surface serves a whole table of cases. The changed pixels are
 * compared with a slow step-by-step reference, with properties of the ideal line when the
 * reference would take too long, or with sets written out in the test. Further tests cover
 * overpainting, the current position, the change listener, rejected arguments and an empty
 * surface.
 */
#include <algorithm>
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

// The coordinates in the tests below are written for this size: 39, 29 is the last pixel inside,
// and 20, 15 lies at the centre. A different size silently changes what the cases cover.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr uint32_t kSeed = 11;
// Its RGB value must not be 0, or an exclusive-or would change nothing and the sets of changed
// pixels would be empty.
constexpr LONG kXorColour = CLR_GREEN;

using PixelSet = std::set<std::pair<int64_t, int64_t>>;

struct LineCase {
  const char* what;
  POINTL from;
  POINTL to;
};

// OverpaintWritesTheSamePixelsInTheColour picks cases from here by index (0, 5, 16 and 18), so new
// cases belong at the end.
const LineCase kLines[] = {
    {"octant 1", {3, 4}, {30, 15}},
    {"octant 2", {3, 4}, {14, 27}},
    {"octant 3", {30, 2}, {20, 28}},
    {"octant 4", {37, 5}, {2, 16}},
    {"octant 5", {37, 25}, {2, 9}},
    {"octant 6", {25, 28}, {18, 1}},
    {"octant 7", {8, 28}, {19, 3}},
    {"octant 8", {1, 26}, {38, 17}},
    {"horizontal", {2, 7}, {35, 7}},
    {"vertical", {9, 29}, {9, 0}},
    {"diagonal", {0, 0}, {29, 29}},
    {"anti-diagonal", {39, 0}, {10, 29}},
    {"halves to round", {4, 4}, {8, 6}},
    {"a single point", {12, 13}, {12, 13}},
    {"a single point on the corner", {39, 29}, {39, 29}},
    {"one step", {5, 5}, {6, 6}},
    {"over the left and bottom edges", {-20, -7}, {15, 12}},
    {"over the right and top edges", {20, 20}, {55, 41}},
    {"across the whole surface", {-100, 13}, {140, 17}},
    {"steeply across", {21, -50}, {17, 90}},
    {"a point outside", {-1, 5}, {-1, 5}},
    {"entirely outside", {-30, -2}, {60, -9}},
    {"passing the corner outside", {35, 40}, {50, 25}},
    {"from far away", {-2000000000, -1500000000}, {20, 15}},
    {"between extremes", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
    {"between opposite extremes", {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}},
    {"along the bottom row from afar", {INT_MIN, 0}, {INT_MAX, 0}},
};

// The rule the line follows, walked step by step: every step of the longer axis, the other
// coordinate rounded with halves going on. Usable for lines of moderate length only.
PixelSet ReferenceLine(POINTL from, POINTL to) {
  PixelSet pixels;
  // Widened before subtracting, because INT_MAX - INT_MIN does not fit in 32 bits.
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  // A tie goes to x. At 45 degrees the choice makes no difference, as q then equals i on either
  // axis.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  for (int64_t i = 0; i <= major; ++i) {
    // Adding major before dividing by 2 * major rounds i * minor / major to the nearest integer,
    // halves up. From (4, 4) to (8, 6), major is 4 and minor 2, so q is 0, 1, 1, 2, 2 and the rows
    // are 4, 5, 5, 6, 6. A single point has major 0 and would divide by zero, hence the separate
    // case.
    const int64_t q = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    // The signs are applied after rounding, so halves move away from the start in either
    // direction. That makes the result depend on the direction: (4, 4) to (8, 6) passes (5, 5),
    // but (8, 6) to (4, 4) passes (5, 4).
    const int64_t along = (xMajor ? dx : dy) < 0 ? -i : i;
    const int64_t across = (xMajor ? dy : dx) < 0 ? -q : q;
    const int64_t x = from.x + (xMajor ? along : across);
    const int64_t y = from.y + (xMajor ? across : along);
    // Clipping drops finished pixels and does not move the end points, so the visible part keeps
    // the rounding of the whole line.
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels.insert({x, y});
  }
  return pixels;
}

// Both copies must come from a surface of kWidth x kHeight in the order of ReadPixels, row 0
// first: pixel (3, 4) is at index 4 * 40 + 3 = 163.
PixelSet ChangedPixels(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
  PixelSet changed;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      if (before[y * kWidth + x] != after[y * kWidth + x]) changed.insert({x, y});
    }
  }
  return changed;
}

bool Inside(POINTL p) { return p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight; }

// gtest builds a new fixture for each test, so a surface left changed by one test does not reach
// the next. The original is read before anything is drawn and stays the base of the comparisons.
class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = MakePatternSurface(kWidth, kHeight, kSeed);
    original = ReadPixels(*surface);
    ps = GpiCreateSurfacePS(surface);
    ASSERT_NE(ps, nullptr);
  }
  void TearDown() override { GpiDestroyPS(ps); }

  // A failed assertion in here ends only this helper, and the calling test goes on. The explicit
  // move matters for repeated lines, since GpiLine leaves the current position at the end point.
  void DrawLine(POINTL from, POINTL to) {
    ASSERT_EQ(GpiMove(ps, &from), 1);
    ASSERT_EQ(GpiLine(ps, &to), GPI_OK);
  }

  std::shared_ptr<PixelSurface> surface;
  std::vector<uint32_t> original;
  HPS ps = nullptr;
};

// A pixel drawn twice within one line would be exclusive-ored back and be missing from the changed
// set, so the comparison also proves that no pixel is touched twice.
TEST_F(LineTest, ExclusiveOrLineTouchesItsPixelsOnceAndTwiceRestores) {
  ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
  ASSERT_EQ(GpiSetColor(ps, kXorColour), 1);
  const uint32_t xorRgb = static_cast<uint32_t>(StandardColourRgb(kXorColour));
  for (const LineCase& line : kLines) {
    SCOPED_TRACE(line.what);
    DrawLine(line.from, line.to);
    const std::vector<uint32_t> once = ReadPixels(*surface);
    const PixelSet changed = ChangedPixels(original, once);
    for (const auto& [x, y] : changed) {
      EXPECT_EQ(once[y * kWidth + x], original[y * kWidth + x] ^ xorRgb);
    }
    const int64_t length = std::max(std::llabs(int64_t{line.to.x} - line.from.x),
                                    std::llabs(int64_t{line.to.y} - line.from.y));
    // The reference walks every step, which is too slow for the cases with extreme coordinates.
    // Those are still checked here for their colour, their visible end points and the restoring
    // second pass.
    if (length <= 100000) {
      EXPECT_EQ(changed, ReferenceLine(line.from, line.to));
    }
    if (Inside(line.from)) {
      EXPECT_EQ(changed.count({line.from.x, line.from.y}), 1u);
    }
    if (Inside(line.to)) {
      EXPECT_EQ(changed.count({line.to.x, line.to.y}), 1u);
    }
    // Needed as well as checked: the next case is compared with the original again, so this one
    // must leave no trace.
    DrawLine(line.from, line.to);
    EXPECT_EQ(ReadPixels(*surface), original);
  }
}

// Checks the line against geometry and not against ReferenceLine, so it also covers the lines that
// are too long to walk.
TEST_F(LineTest, PixelsFollowTheIdealLineWithinHalfAPixelOneAStep) {
  ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
  ASSERT_EQ(GpiSetColor(ps, kXorColour), 1);
  for (const LineCase& line : kLines) {
    SCOPED_TRACE(line.what);
    DrawLine(line.from, line.to);
    const PixelSet changed = ChangedPixels(original, ReadPixels(*surface));
    // Restores the surface at once for the next case; the checks below need only the set already
    // taken.
    DrawLine(line.from, line.to);
    // A double holds 32-bit coordinates and their differences exactly, so no overflow or rounding
    // arises here.
    const double dx = double(line.to.x) - line.from.x;
    const double dy = double(line.to.y) - line.from.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    std::vector<int64_t> majors;
    for (const auto& [x, y] : changed) majors.push_back(xMajor ? x : y);
    std::sort(majors.begin(), majors.end());
    // Sorted coordinates that rise by exactly 1 rule out both a gap and two pixels at the same
    // step. With no pixel or a single one there is nothing to compare.
    for (size_t i = 1; i < majors.size(); ++i) {
      EXPECT_EQ(majors[i], majors[i - 1] + 1) << "one pixel per step, no gaps";
    }
    for (const auto& [x, y] : changed) {
      // Offset along the shorter axis from the ideal line at this pixel's major coordinate.
      const double along = xMajor ? (x - line.from.x) / dx : (y - line.from.y) / dy;
      const double ideal = xMajor ? line.from.y + along * dy : line.from.x + along * dx;
      const double offset = (xMajor ? y : x) - ideal;
      // For a single point the division above is 0 / 0 and gives NaN, which would fail the
      // comparisons.
      if (dx != 0 || dy != 0) {
        // An offset of exactly 0.5 is allowed, since halves are rounded. The tolerance covers the
        // division: with sides near 2^32, a relative error of 2^-53 grows to roughly 5e-7 of a
        // pixel.
        EXPECT_LE(std::fabs(offset), 0.5 + 1e-6) << x << ", " << y;
        // A position between 0 and 1 means that no pixel lies beyond either end of the line.
        EXPECT_GE(along, -1e-9);
        EXPECT_LE(along, 1 + 1e-9);
      }
    }
  }
}

TEST_F(LineTest, LinesBetweenExtremeCoordinatesKeepTheirCourse) {
  ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
  ASSERT_EQ(GpiSetColor(ps, kXorColour), 1);
  PixelSet bottomRow;
  for (int64_t x = 0; x < kWidth; ++x) bottomRow.insert({x, 0});
  PixelSet diagonal;
  // Ends at the smaller side of the surface: from column 30 on, the diagonal runs above the top
  // row.
  for (int64_t k = 0; k < kHeight; ++k) diagonal.insert({k, k});
  PixelSet throughTheCentre;  // slope 1 / 10 from (20, 15): 0.1 per column, rounded
  for (int64_t x = 0; x < kWidth; ++x) {
    // The floor is needed left of the centre, where a plain cast would round towards zero. Column
    // 14 gives floor(-0.1) = -1, row 14, while column 15 gives floor(0.0) = 0, row 15. Halves go
    // up because the line runs to the right and upwards.
    throughTheCentre.insert({x, 15 + static_cast<int64_t>(std::floor((x - 20) / 10.0 + 0.5))});
  }
  const struct {
    POINTL from;
    POINTL to;
    // Refers to the sets above without copying them, so they must outlive the table.
    const PixelSet& expected;
  } cases[] = {
      {{INT_MIN, 0}, {INT_MAX, 0}, bottomRow},
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, diagonal},
      {{20 - 1000000000, 15 - 100000000}, {20 + 1000000000, 15 + 100000000}, throughTheCentre},
  };
  for (const auto& c : cases) {
    DrawLine(c.from, c.to);
    EXPECT_EQ(ChangedPixels(original, ReadPixels(*surface)), c.expected);
    DrawLine(c.from, c.to);
  }
}

TEST_F(LineTest, OverpaintWritesTheSamePixelsInTheColour) {
  // After this call colours are given as plain RGB values, so the number passed to GpiSetColor is
  // the one expected in the pixels.
  ASSERT_EQ(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr), 1);
  ASSERT_EQ(GpiSetColor(ps, 0x00ABCDEF), 1);
  // ReferenceLine runs here without a length limit, so only short cases qualify; the longest of
  // these has 240 steps.
  for (const LineCase& line : {kLines[0], kLines[5], kLines[16], kLines[18]}) {
    SCOPED_TRACE(line.what);
    {
      // The inner block releases the lock before the drawing and reading below. ReadPixels locks
      // the same mutex, and a std::mutex must not be locked twice by one thread.
      std::lock_guard<std::mutex> guard(surface->mutex());
      for (int32_t y = 0; y < kHeight; ++y) std::fill_n(surface->row(y), kWidth, 0u);
    }
    DrawLine(line.from, line.to);
    const std::vector<uint32_t> pixels = ReadPixels(*surface);
    const PixelSet expected = ReferenceLine(line.from, line.to);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        EXPECT_EQ(pixels[y * kWidth + x], expected.count({x, y}) != 0 ? 0x00ABCDEFu : 0u);
      }
    }
  }
}

// No GpiMove separates the two lines, so the second starts wherever the first left the position.
// From (-40, 5) it enters column 0 in row 17; from a position stopped at the left edge it would
// begin in row 5.
TEST_F(LineTest, TheEndPointBecomesTheCurrentPositionEvenOffTheSurface) {
  ASSERT_EQ(GpiSetMix(ps, FM_XOR), 1);
  ASSERT_EQ(GpiSetColor(ps, kXorColour), 1);
  const POINTL start{5, 5};
  const POINTL outside{-40, 5};
  const POINTL back{10, 20};
  ASSERT_EQ(GpiMove(ps, &start), 1);
  ASSERT_EQ(GpiLine(ps, &outside), GPI_OK);
  ASSERT_EQ(GpiLine(ps, &back), GPI_OK);
  PixelSet expected = ReferenceLine(start, outside);
  for (const auto& pixel : ReferenceLine(outside, back)) {
    if (!expected.erase(pixel)) expected.insert(pixel);  // drawn twice by exclusive-or: restored
  }
  EXPECT_EQ(ChangedPixels(original, ReadPixels(*surface)), expected);
}

TEST_F(LineTest, ListenersHearTheBoundingRectangleOfTheVisiblePart) {
  std::vector<RECTL> notified;
  surface->setChangeListener(
      [&](const RECTL* changed, size_t count) { notified.insert(notified.end(), changed, changed + count); });
  const POINTL from{-10, 2};
  const POINTL to{20, 12};
  DrawLine(from, to);
  const PixelSet drawn = ReferenceLine(from, to);
  // The set is ordered by x and then y, so its first and last pixels also give the lowest and
  // highest row only because this line rises to the right. It becomes visible at (0, 5) and ends
  // at (20, 12); right and top are exclusive, which makes them 21 and 13.
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].xLeft, drawn.begin()->first);
  EXPECT_EQ(notified[0].xRight, drawn.rbegin()->first + 1);
  EXPECT_EQ(notified[0].yBottom, drawn.begin()->second);
  EXPECT_EQ(notified[0].yTop, drawn.rbegin()->second + 1);
  // Passes the surface on the left, in columns -10 to -5, although its rows overlap those of the
  // surface.
  DrawLine({-10, -10}, {-5, 50});
  EXPECT_EQ(notified.size(), 1u) << "nothing visible, nothing to tell";
}

TEST(Lines, BadArgumentsDrawNothingAndKeepThePosition) {
  auto surface = MakePatternSurface(8, 8, 2);
  HPS ps = GpiCreateSurfacePS(surface);
  const POINTL start{1, 1};
  ASSERT_EQ(GpiMove(ps, &start), 1);
  EXPECT_EQ(GpiMove(ps, nullptr), 0);
  EXPECT_EQ(GpiLine(ps, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiMove(nullptr, &start), 0);
  EXPECT_EQ(GpiLine(nullptr, &start), GPI_ERROR);
  // Compared with a newly made surface of the same seed, before the first valid line is drawn.
  EXPECT_EQ(ReadPixels(*surface), ReadPixels(*MakePatternSurface(8, 8, 2)));
  ASSERT_EQ(GpiSetColor(ps, CLR_GREEN), 1);
  const POINTL end{1, 1};
  ASSERT_EQ(GpiLine(ps, &end), GPI_OK);
  const POINTL probe{1, 1};
  EXPECT_EQ(GpiQueryPel(ps, &probe), StandardColourRgb(CLR_GREEN)) << "still started at (1, 1)";
  GpiDestroyPS(ps);

  const DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
  HDC dc = DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
  // The options are the value of PU_PELS | GPIT_MICRO | GPIA_ASSOC. The space must be destroyed
  // before its context, as DevCloseDC refuses while one is associated.
  HPS memoryPs = GpiCreatePS(nullptr, dc, nullptr, 0x5008);
  EXPECT_EQ(GpiLine(memoryPs, &end), GPI_ERROR) << "no bitmap selected";
  GpiDestroyPS(memoryPs);
  DevCloseDC(dc);
}

// A surface of width 0 is still a surface, so the line succeeds, unlike on a memory space with no
// bitmap selected, where GpiLine gives GPI_ERROR.
TEST(Lines, EmptySurfaceTakesLinesWithoutWriting) {
  auto surface = std::make_shared<PixelSurface>(0, 5);
  HPS ps = GpiCreateSurfacePS(surface);
  const POINTL from{0, 0};
  const POINTL to{3, 3};
  ASSERT_EQ(GpiMove(ps, &from), 1);
  EXPECT_EQ(GpiLine(ps, &to), GPI_OK);
  GpiDestroyPS(ps);
}

}  // namespace
