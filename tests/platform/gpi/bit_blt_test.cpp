/*
 * Compares GpiBitBlt, pixel by pixel, with a small model of an unscaled copy. Source and target
 * start as seeded patterns, so the value of a pixel tells which surface and which place it came
 * from. The model also yields the bounding box of the written pixels, which must match what the
 * surface's change listener is told. Further tests cover copies within one surface, the way a
 * picture travels from bits through a selected bitmap to a window, and refused calls that must
 * leave the target unchanged.
 */
#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/bitmap_fixture.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

// The seeds differ so that a copied pixel can be told from an untouched one at the same
// coordinates.
constexpr uint32_t kTargetSeed = 1;
constexpr uint32_t kSourceSeed = 2;

// The three points go to GpiBitBlt exactly as stored. The source needs no upper-right corner
// because the copy is unscaled: its extent follows from the target rectangle.
struct BlitCase {
  const char* what;
  SIZEL target;
  SIZEL source;
  POINTL points[3];  // target lower-left, target upper-right (exclusive), source lower-left
};

// Each case clips in a different way. For a 12 x 10 source read from (4, 6), only target pixels
// with x + 4 < 12 and y + 6 < 10 have a source, so 8 x 4 pixels are written and the rest of the
// target keeps its pattern.
const BlitCase kBlits[] = {
    {"same size, lower-left aligned", {20, 15}, {20, 15}, {{0, 0}, {20, 15}, {0, 0}}},
    {"picture larger than the window", {30, 25}, {64, 32}, {{0, 0}, {64, 32}, {0, 0}}},
    {"picture smaller than the window", {30, 25}, {10, 8}, {{0, 0}, {10, 8}, {0, 0}}},
    {"inner rectangle to an offset", {30, 25}, {30, 25}, {{7, 4}, {19, 13}, {2, 9}}},
    {"over the target's top and right", {30, 25}, {40, 40}, {{20, 18}, {45, 40}, {3, 5}}},
    {"at a negative target offset", {30, 25}, {40, 40}, {{-6, -9}, {14, 11}, {0, 0}}},
    {"from a negative source offset", {30, 25}, {40, 40}, {{2, 3}, {22, 23}, {-5, -7}}},
    {"over the source's top and right", {30, 25}, {12, 10}, {{0, 0}, {30, 25}, {4, 6}}},
    {"beyond the target", {30, 25}, {40, 40}, {{30, 0}, {50, 20}, {0, 0}}},
    {"beyond the source", {30, 25}, {40, 40}, {{0, 0}, {20, 20}, {40, 0}}},
    {"an empty rectangle", {30, 25}, {40, 40}, {{5, 5}, {5, 20}, {0, 0}}},
    {"an inverted rectangle", {30, 25}, {40, 40}, {{20, 20}, {5, 5}, {0, 0}}},
    {"extreme corners", {30, 25}, {40, 40}, {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}}},
    {"extreme source offset", {30, 25}, {40, 40}, {{0, 0}, {30, 25}, {INT_MAX, INT_MAX}}},
};

// Where the source pixel for target pixel (x, y) comes from, if the blit writes (x, y).
bool SourceOf(const BlitCase& c, int64_t x, int64_t y, int64_t* sourceX, int64_t* sourceY) {
  // The arithmetic runs in 64 bits because x - INT_MIN would overflow a 32-bit LONG. With the
  // extreme corners the two offsets cancel, so target (x, y) maps to source (x, y).
  const POINTL* p = c.points;
  // The upper-right corner is exclusive, so an empty or inverted rectangle admits no pixel and
  // needs no special case.
  if (x < p[0].x || x >= p[1].x || y < p[0].y || y >= p[1].y) return false;
  *sourceX = x - p[0].x + p[2].x;
  *sourceY = y - p[0].y + p[2].y;
  // The coordinates are stored even when they lie outside the source, so a caller may use them
  // only after a true result.
  return *sourceX >= 0 && *sourceY >= 0 && *sourceX < c.source.cx && *sourceY < c.source.cy;
}

// Every case gets new surfaces and new spaces, so no pixel or listener carries over from one case
// to the next.
TEST(GpiBitBlt, CopiesUnscaledLowerLeftAlignedAndClippedAtBothSurfaces) {
  for (const BlitCase& c : kBlits) {
    SCOPED_TRACE(c.what);
    auto target = MakePatternSurface(c.target.cx, c.target.cy, kTargetSeed);
    auto source = MakePatternSurface(c.source.cx, c.source.cy, kSourceSeed);
    std::vector<RECTL> notified;
    // The listener appends instead of overwriting, so a missing or a repeated notification shows
    // up in the size of the vector.
    target->setChangeListener(
        [&](const RECTL* changed, size_t count) { notified.insert(notified.end(), changed, changed + count); });
    HPS targetPs = GpiCreateSurfacePS(target);
    HPS sourcePs = GpiCreateSurfacePS(source);
    ASSERT_EQ(GpiBitBlt(targetPs, sourcePs, 3, c.points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);

    const std::vector<uint32_t> pixels = ReadPixels(*target);
    // The box starts inside out, so the first copied pixel sets all four edges; xLeft stays
    // INT_MAX only if nothing was copied.
    RECTL written{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int32_t y = 0; y < c.target.cy; ++y) {
      for (int32_t x = 0; x < c.target.cx; ++x) {
        int64_t sx = 0;
        int64_t sy = 0;
        const bool copied = SourceOf(c, x, y, &sx, &sy);
        // The casts are in range for a copied pixel, since SourceOf has already checked both
        // coordinates against the source size.
        const uint32_t expected = copied ? PatternPixel(static_cast<int32_t>(sx),
                                                        static_cast<int32_t>(sy), kSourceSeed)
                                         : PatternPixel(x, y, kTargetSeed);
        ASSERT_EQ(pixels[y * c.target.cx + x], expected) << x << ", " << y;
        if (copied) {
          // The right and top edges are exclusive, hence the + 1: a single pixel at (4, 6) gives
          // the box 4, 6, 5, 7.
          written = {std::min(written.xLeft, x), std::min(written.yBottom, y),
                     std::max(written.xRight, x + 1), std::max(written.yTop, y + 1)};
        }
      }
    }
    // The source must come out of the blit unchanged, so it is compared with a newly made pattern
    // of the same seed.
    EXPECT_EQ(ReadPixels(*source), ReadPixels(*MakePatternSurface(c.source.cx, c.source.cy,
                                                                   kSourceSeed)));
    // A blit that is clipped away completely still returns GPI_OK but must not notify.
    if (written.xLeft == INT_MAX) {
      EXPECT_TRUE(notified.empty());
    } else {
      // One rectangle is expected, already clipped: the target rectangle from (-6, -9) to (14, 11)
      // is reported as 0, 0, 14, 11.
      ASSERT_EQ(notified.size(), 1u);
      EXPECT_EQ(notified[0].xLeft, written.xLeft);
      EXPECT_EQ(notified[0].yBottom, written.yBottom);
      EXPECT_EQ(notified[0].xRight, written.xRight);
      EXPECT_EQ(notified[0].yTop, written.yTop);
    }
    GpiDestroyPS(targetPs);
    GpiDestroyPS(sourcePs);
  }
}

// The expected pixels come from a blit between two separate surfaces, where no write can disturb a
// later read. The copy within one surface must then give the same picture.
TEST(GpiBitBlt, OverlappingCopiesWithinOneSurfaceReadTheOriginalPixels) {
  // Each direction punishes a different wrong copy order. Moving up by two rows, row 0 lands on
  // row 2, which is itself the source of row 4, so copying from the bottom row upwards would read
  // overwritten pixels. The move along the rows poses the same problem within a single row.
  const POINTL moves[][3] = {
      {{3, 2}, {20, 15}, {0, 0}},   // up and right
      {{0, 0}, {17, 13}, {3, 2}},   // down and left
      {{0, 4}, {20, 15}, {0, 0}},   // straight up
      {{5, 0}, {20, 15}, {0, 0}},   // right along the rows
      {{0, 0}, {20, 15}, {0, 0}},   // onto itself
  };
  for (const auto& points : moves) {
    auto surface = MakePatternSurface(20, 15, 9);
    auto snapshot = MakePatternSurface(20, 15, 9);
    auto expected = MakePatternSurface(20, 15, 9);
    HPS expectedPs = GpiCreateSurfacePS(expected);
    HPS snapshotPs = GpiCreateSurfacePS(snapshot);
    ASSERT_EQ(GpiBitBlt(expectedPs, snapshotPs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    HPS ps = GpiCreateSurfacePS(surface);
    // Two spaces share one surface here, so the overlap cannot be noticed by comparing the space
    // handles alone.
    HPS second = GpiCreateSurfacePS(surface);
    ASSERT_EQ(GpiBitBlt(ps, second, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(ReadPixels(*surface), ReadPixels(*expected))
        << "to " << points[0].x << ", " << points[0].y << " from " << points[2].x << ", "
        << points[2].y;
    // By now the pixels have already moved once, so this repeat with one space on both sides looks
    // only at the result code.
    ASSERT_EQ(GpiBitBlt(ps, ps, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK) << "same space";
    for (HPS each : {expectedPs, snapshotPs, ps, second}) GpiDestroyPS(each);
  }
}

using DisplaySurfaceTest = MemorySpaceTest;

// The picture's way to a window: a bitmap created from the bits (then its bits replaced),
// selected into the memory space, copied to the window from (0, 0) and deselected again.
TEST_F(DisplaySurfaceTest, PictureBlitsIntoTheWindowsLowerLeftCorner) {
  // The 64 x 32 picture exceeds the 50 x 20 window, so the blit is clipped and the window is
  // covered completely by the picture's lower-left part.
  constexpr LONG kBufferWidth = 64;
  constexpr LONG kBufferHeight = 32;
  auto window = MakePatternSurface(50, 20, 3);
  HPS windowPs = GpiCreateSurfacePS(window);
  const BITMAPINFOHEADER2 header = PictureHeader(kBufferWidth, kBufferHeight);
  const BITMAPINFO2 info = PictureInfo(kBufferWidth, kBufferHeight);
  const POINTL points[3] = {{0, 0}, {kBufferWidth, kBufferHeight}, {0, 0}};

  std::vector<BYTE> bits = PictureBits(kBufferWidth, kBufferHeight, 10);
  HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT, bits.data(), &info);
  ASSERT_NE(bitmap, nullptr);
  // The first round shows the bits given at creation, the second shows new bits put into the same
  // bitmap. A different seed in each round keeps the first picture from passing for the second.
  for (uint32_t seed : {10u, 11u}) {
    if (seed != 10) {
      bits = PictureBits(kBufferWidth, kBufferHeight, seed);
      // GpiSetBitmapBits works on the bitmap selected into the space, so selection comes first.
      // The null result says that nothing was selected before, which holds because each round ends
      // by deselecting.
      ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
      ASSERT_EQ(GpiSetBitmapBits(memoryPs, 0, kBufferHeight, bits.data(), &info), kBufferHeight);
    } else {
      ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
    }
    ASSERT_EQ(GpiBitBlt(windowPs, memoryPs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    // Deselecting hands back the bitmap that was selected. It must happen before GpiDeleteBitmap,
    // which refuses a selected bitmap.
    ASSERT_EQ(GpiSetBitmap(memoryPs, nullptr), bitmap);
    const std::vector<uint32_t> pixels = ReadPixels(*window);
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < 50; ++x) {
        ASSERT_EQ(pixels[y * 50 + x], PatternPixel(x, y, seed)) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(GpiDeleteBitmap(bitmap), 1);
  GpiDestroyPS(windowPs);
}

TEST_F(DisplaySurfaceTest, BadBlitsAreRejectedAndLeaveTheTargetAsItWas) {
  auto window = MakePatternSurface(8, 8, 3);
  const std::vector<uint32_t> before = ReadPixels(*window);
  HPS windowPs = GpiCreateSurfacePS(window);
  HPS sourcePs = GpiCreateSurfacePS(MakePatternSurface(8, 8, 4));
  // Four points are supplied so that the call with a count of 4 is refused for its count and not
  // for lack of data.
  const POINTL points[4] = {{0, 0}, {8, 8}, {0, 0}, {8, 8}};
  // The address of this local serves as a handle that no create call has returned.
  int foreign = 0;
  EXPECT_EQ(GpiBitBlt(windowPs, sourcePs, 4, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(windowPs, sourcePs, 2, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(windowPs, sourcePs, 3, nullptr, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(windowPs, sourcePs, 3, points, ROP_SRCCOPY + 1, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(windowPs, memoryPs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR)
      << "a memory space without a bitmap";
  // The memory space still has no bitmap selected, so it is refused as a target just as it was as
  // a source.
  EXPECT_EQ(GpiBitBlt(memoryPs, sourcePs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(nullptr, sourcePs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(windowPs, reinterpret_cast<HPS>(&foreign), 3, points, ROP_SRCCOPY,
                      BBO_IGNORE),
            GPI_ERROR);
  EXPECT_EQ(ReadPixels(*window), before);
  GpiDestroyPS(windowPs);
  GpiDestroyPS(sourcePs);
}

}  // namespace
