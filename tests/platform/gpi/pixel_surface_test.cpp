/*
 * Checks how a PixelSurface stores its pixels: what survives a change of size, when its memory
 * block is kept, and how the word and packed layouts correspond. Pixels are written through raw
 * rows and bytes and read back through pixel(), so a mistake in row position or byte order shows
 * as a wrong colour. The tests hold the surface mutex while they work on a surface, including
 * during resize and CopySurfacePixels.
 */
#include "platform/gpi/pixel_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

TEST(PixelSurface, ResizeKeepsTheLowerLeftPartAndCountsEveryChangeOfSize) {
  PixelSurface surface(3, 2);
  std::lock_guard<std::mutex> guard(surface.mutex());
  const uint64_t initial = surface.resizeCount();
  // The values are distinct and none is 0, so a kept pixel cannot be mistaken for a cleared one:
  // (1, 0) holds 0x010001 and (0, 1) holds 0x020000.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) surface.row(y)[x] = 0x010000u * (y + 1) + x;

  surface.resize(3, 2);
  EXPECT_EQ(surface.resizeCount(), initial) << "the same size is no change";

  // Ends at the starting size, yet counts as two changes. Only the 2 x 1 pixels that fitted in
  // between keep their colour.
  surface.resize(2, 1);
  surface.resize(3, 2);
  EXPECT_EQ(surface.resizeCount(), initial + 2);
  EXPECT_EQ(surface.pixel(0, 0), 0x010000u);
  EXPECT_EQ(surface.pixel(1, 0), 0x010001u);
  EXPECT_EQ(surface.pixel(2, 0), 0u) << "a pixel lost by the smaller size comes back as 0";
  EXPECT_EQ(surface.pixel(0, 1), 0u);

  // A negative width is taken as 0 while the height still applies; such a surface contains no
  // pixel.
  surface.resize(-5, 4);
  EXPECT_EQ(surface.width(), 0);
  EXPECT_EQ(surface.height(), 4);
  EXPECT_FALSE(surface.contains(0, 0));
}

}  // namespace

namespace {

using Layout = PixelSurface::Layout;

// A colour that tells every pixel apart, in 24 bits.
uint32_t Marked(int32_t x, int32_t y) { return (0x1000u * static_cast<uint32_t>(y) + x + 1) & 0xFFFFFFu; }

// The 1 added in Marked keeps the colours used here from being 0, the value that stands for a
// cleared pixel. The caller holds the lock.
void FillMarked(PixelSurface& surface) {
  for (int32_t y = 0; y < surface.height(); ++y) {
    for (int32_t x = 0; x < surface.width(); ++x) {
      // A packed pixel takes 3 bytes and a word pixel 4; only the packed branch writes through
      // this pointer.
      uint8_t* at = surface.bytesRow(y) + (surface.layout() == Layout::packed ? 3 : 4) * x;
      const uint32_t colour = Marked(x, y);
      if (surface.layout() == Layout::packed) {
        // Lowest byte first: Marked(2, 1) is 0x1003 and is stored as 0x03, 0x10, 0x00.
        at[0] = colour & 0xFF;
        at[1] = colour >> 8 & 0xFF;
        at[2] = colour >> 16 & 0xFF;
      } else {
        surface.row(y)[x] = colour;
      }
    }
  }
}

// Every pixel of the surface is the marked one inside width x height and 0 outside it.
::testing::AssertionResult KeptLowerLeft(const PixelSurface& surface, int32_t width,
                                         int32_t height) {
  for (int32_t y = 0; y < surface.height(); ++y) {
    for (int32_t x = 0; x < surface.width(); ++x) {
      const uint32_t expected = x < width && y < height ? Marked(x, y) : 0u;
      if (surface.pixel(x, y) != expected) {
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is "
                                             << surface.pixel(x, y) << ", not " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct ResizeCase {
  int32_t width, height, toWidth, toHeight;
};

// Rows move in place in both directions: longer rows with fewer of them, shorter rows with more.
const ResizeCase ResizeCases[] = {
    {7, 5, 11, 3}, {11, 3, 7, 5}, {9, 9, 4, 4}, {4, 4, 9, 9}, {5, 6, 5, 2}, {6, 2, 13, 2},
};

TEST(PixelSurface, ResizeMovesRowsInPlaceInBothLayouts) {
  for (const Layout layout : {Layout::words, Layout::packed}) {
    for (const ResizeCase& c : ResizeCases) {
      PixelSurface surface(c.width, c.height, layout);
      std::lock_guard<std::mutex> guard(surface.mutex());
      FillMarked(surface);
      surface.resize(c.toWidth, c.toHeight);
      // The part common to both sizes survives: 7 x 5 resized to 11 x 3 keeps 7 x 3 pixels, and
      // columns 7 to 10 must read 0.
      EXPECT_TRUE(KeptLowerLeft(surface, std::min(c.width, c.toWidth), std::min(c.height, c.toHeight)))
          << (layout == Layout::packed ? "packed " : "words ") << c.width << "x" << c.height
          << " to " << c.toWidth << "x" << c.toHeight;
    }
  }
}

// Pointers into the block stay valid as long as neither side exceeds the largest size so far. The
// loop shrinks and grows within 64 x 48 and expects the same address and capacity after every
// step.
TEST(PixelSurface, KeepsItsBlockWithinTheLargestSizeSeen) {
  for (const Layout layout : {Layout::words, Layout::packed}) {
    PixelSurface surface(64, 48, layout);
    std::lock_guard<std::mutex> guard(surface.mutex());
    const uint8_t* block = surface.bytesRow(0);
    const size_t capacity = surface.capacity();
    for (const auto& [width, height] : {std::pair{60, 40}, {64, 30}, {20, 48}, {64, 48}, {1, 1}}) {
      surface.resize(width, height);
      EXPECT_EQ(surface.bytesRow(0), block) << width << "x" << height;
      EXPECT_EQ(surface.capacity(), capacity) << width << "x" << height;
    }
    // The loop ended at 1 x 1, so this marks a single pixel. After growing, all the others must
    // read 0.
    FillMarked(surface);
    surface.resize(80, 60);
    EXPECT_GT(surface.capacity(), capacity) << "a larger size grows the block";
    EXPECT_TRUE(KeptLowerLeft(surface, 1, 1));
  }
}

TEST(PixelSurface, PackedRowsAreBitmapRowsWithSpareBytesAfterTheLast) {
  PixelSurface surface(5, 3, Layout::packed);
  std::lock_guard<std::mutex> guard(surface.mutex());
  EXPECT_EQ(surface.stride(), 16u) << "15 bytes of pixels padded to a multiple of 4";
  EXPECT_GE(surface.capacity(), 3 * surface.stride() + PixelSurface::PackedSpareBytes);
  // Three bytes for each of the four pixels before it lead to the last pixel of the top row.
  uint8_t* last = surface.bytesRow(2) + 3 * 4;
  last[0] = 0x33;
  last[1] = 0x22;
  last[2] = 0x11;
  EXPECT_EQ(surface.pixel(4, 2), 0x112233u) << "blue, green, red in memory order";
}

// A copy between the layouts carries every colour unchanged, also through the last pixel of a
// packed surface, and a copy within one surface survives its overlap.
TEST(PixelSurface, CopiesConvertBetweenTheLayouts) {
  PixelSurface packed(6, 4, Layout::packed);
  PixelSurface words(6, 4);
  PixelSurface back(6, 4, Layout::packed);
  // Locks the three mutexes together without risk of deadlock; the copies below run with the locks
  // already held.
  std::scoped_lock guard(packed.mutex(), words.mutex(), back.mutex());
  FillMarked(packed);
  CopySurfacePixels(words, 0, 0, packed, 0, 0, 6, 4);
  EXPECT_TRUE(KeptLowerLeft(words, 6, 4));
  CopySurfacePixels(back, 0, 0, words, 0, 0, 6, 4);
  EXPECT_TRUE(KeptLowerLeft(back, 6, 4));

  // Source and target overlap, shifted by one pixel up and to the right. Copying the rows upwards
  // would overwrite row 1 before it is read as a source, and (2, 2) would then get the colour of
  // (0, 0) instead of that of (1, 1).
  CopySurfacePixels(packed, 1, 1, packed, 0, 0, 5, 3);
  for (int32_t y = 1; y < 4; ++y)
    for (int32_t x = 1; x < 6; ++x) EXPECT_EQ(packed.pixel(x, y), Marked(x - 1, y - 1)) << x << ", " << y;
}

}  // namespace
