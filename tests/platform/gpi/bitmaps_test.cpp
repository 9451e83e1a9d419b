/*
 * Exercises the life of a bitmap: creation from bits, selection into a memory space, replacement
 * of scan lines, drawing, resizing and deletion. Pixels are reached through the space, so a test
 * selects its bitmap first, then reads the surface the space reports, and deselects before
 * deleting. Expected colours come from the same seeded pattern that filled the bits. The later
 * tests hold the packed layout against the layout of words, which must show the same pixels.
 */
#include <algorithm>
#include <utility>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/bitmap_fixture.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

using BitmapTest = MemorySpaceTest;

// Bits that were read with the wrong padding, row order or channel order would give other colours
// at the pixels queried here, so one comparison covers all three.
TEST_F(BitmapTest, InitialisesFromBottomUpBlueGreenRedRowsWithPadding) {
  // Widths 1, 5, 6 and 7 pad their rows by 1, 1, 2 and 3 bytes; 32 needs no padding.
  const struct {
    LONG width;
    LONG height;
  } sizes[] = {{1, 1}, {5, 3}, {6, 2}, {7, 4}, {32, 32}, {1, 9}};
  // Each size creates and deletes its own bitmap, while the memory space is shared by all of them.
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const BITMAPINFOHEADER2 header = PictureHeader(size.width, size.height);
    const BITMAPINFO2 info = PictureInfo(size.width, size.height);
    const std::vector<BYTE> bits = PictureBits(size.width, size.height, 21);
    HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT, bits.data(), &info);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
    // The space reports the surface of the bitmap selected into it, which is why the selection
    // above has to come first.
    std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(memoryPs);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->width(), size.width);
    ASSERT_EQ(pixels->height(), size.height);
    for (LONG y = 0; y < size.height; ++y) {
      for (LONG x = 0; x < size.width; ++x) {
        const POINTL point{x, y};
        // GpiQueryPel yields a signed LONG, hence the cast of the unsigned pattern value.
        EXPECT_EQ(GpiQueryPel(memoryPs, &point), static_cast<LONG>(PatternPixel(x, y, 21)))
            << x << ", " << y;
      }
    }
    // Deselecting must come before deletion, since a bitmap that is still selected cannot be
    // deleted.
    ASSERT_EQ(GpiSetBitmap(memoryPs, nullptr), bitmap);
    EXPECT_EQ(GpiDeleteBitmap(bitmap), 1);
  }
}

TEST_F(BitmapTest, BitsOfAnotherSizeFillTheOverlapAndLeaveTheRestBlack) {
  const BITMAPINFOHEADER2 header = PictureHeader(6, 4);
  // One picture is smaller than the 6 x 4 bitmap in both directions, the other is larger in both,
  // so the test sees both filling up and cutting off.
  for (const auto& [width, height] : {std::pair{3, 2}, std::pair{9, 7}}) {
    const BITMAPINFO2 info = PictureInfo(width, height);
    const std::vector<BYTE> bits = PictureBits(width, height, 4);
    HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT, bits.data(), &info);
    ASSERT_NE(bitmap, nullptr);
    GpiSetBitmap(memoryPs, bitmap);
    const std::vector<uint32_t> pixels = ReadPixels(*GpiQuerySurface(memoryPs));
    for (LONG y = 0; y < 4; ++y) {
      for (LONG x = 0; x < 6; ++x) {
        // With 3 x 2 bits, pixel (2, 1) has the pattern and (3, 1) is black; with 9 x 7 bits all
        // 24 pixels have the pattern.
        EXPECT_EQ(pixels[y * 6 + x], x < width && y < height ? PatternPixel(x, y, 4) : 0u)
            << x << ", " << y << " from " << width << " x " << height;
      }
    }
    GpiSetBitmap(memoryPs, nullptr);
    GpiDeleteBitmap(bitmap);
  }
  // Without CBM_INIT neither bits nor info are needed, and the new bitmap is black throughout: 6 x
  // 4 = 24 zero words.
  HBITMAP black = GpiCreateBitmap(memoryPs, &header, 0, nullptr, nullptr);
  ASSERT_NE(black, nullptr);
  GpiSetBitmap(memoryPs, black);
  EXPECT_EQ(ReadPixels(*GpiQuerySurface(memoryPs)), std::vector<uint32_t>(24, 0));
  GpiSetBitmap(memoryPs, nullptr);
  GpiDeleteBitmap(black);
}

TEST_F(BitmapTest, SetBitmapBitsReplacesTheScanLinesItIsGiven) {
  constexpr LONG kWidth = 7;
  constexpr LONG kHeight = 6;
  const BITMAPINFOHEADER2 header = PictureHeader(kWidth, kHeight);
  const BITMAPINFO2 info = PictureInfo(kWidth, kHeight);
  const std::vector<BYTE> first = PictureBits(kWidth, kHeight, 1);
  const std::vector<BYTE> second = PictureBits(kWidth, kHeight, 2);
  // For width 7 this is (21 + 3) / 4 * 4 = 24 bytes a row, the same stride that PictureBits uses.
  const size_t stride = (kWidth * 3 + 3) / 4 * 4;
  HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT, first.data(), &info);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
  // This surface stays valid for the whole test, because setting bits changes the selected bitmap
  // in place.
  std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(memoryPs);

  const struct {
    LONG firstScan;
    LONG scans;
    LONG linesSet;
  } cases[] = {{0, kHeight, kHeight}, {2, 3, 3}, {4, 10, 2}, {kHeight, 1, 0}, {9, 2, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.firstScan << ", " << c.scans << " lines");
    // Puts the first picture back, so each case starts from the same pixels whatever the case
    // before it replaced.
    ASSERT_EQ(GpiSetBitmapBits(memoryPs, 0, kHeight, first.data(), &info), kHeight);
    // Row 0 of the bits given becomes scan line firstScan.
    std::vector<BYTE> rows(second.begin() + std::min<size_t>(c.firstScan * stride, second.size()),
                           second.end());
    rows.resize(stride * std::max(c.scans, LONG{1}), 0);
    EXPECT_EQ(GpiSetBitmapBits(memoryPs, c.firstScan, c.scans, rows.data(), &info), c.linesSet);
    const std::vector<uint32_t> now = ReadPixels(*pixels);
    for (LONG y = 0; y < kHeight; ++y) {
      // The rows given were cut from the second picture at firstScan, so a replaced line y shows
      // that picture's own line y and the pattern needs no shift.
      const bool replaced = y >= c.firstScan && y < c.firstScan + c.linesSet;
      for (LONG x = 0; x < kWidth; ++x) {
        EXPECT_EQ(now[y * kWidth + x], PatternPixel(x, y, replaced ? 2 : 1)) << x << ", " << y;
      }
    }
  }
  GpiSetBitmap(memoryPs, nullptr);
  GpiDeleteBitmap(bitmap);
}

// Each defect is tried twice, once in the header of the bitmap itself and once in the description
// of the bits, because GpiCreateBitmap has to check both.
TEST_F(BitmapTest, UnsupportedLayoutsAndOptionsAreRejected) {
  const std::vector<BYTE> bits = PictureBits(4, 4, 0);
  const BITMAPINFO2 info = PictureInfo(4, 4);
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*spoil)(BITMAPINFOHEADER2&);
  };
  // Each entry spoils an otherwise valid 4 x 4 header in one respect. The last case has edges of
  // 10000, well under the 40000 refused before it, so it is the product of 100 million pixels that
  // counts.
  const Case cases[] = {
      {"a short header", [](BITMAPINFOHEADER2& h) { h.headerSize = 40; }},
      {"two planes", [](BITMAPINFOHEADER2& h) { h.planes = 2; }},
      {"8 bits per pixel", [](BITMAPINFOHEADER2& h) { h.bitCount = 8; }},
      {"compressed", [](BITMAPINFOHEADER2& h) { h.compression = 1; }},
      {"no width", [](BITMAPINFOHEADER2& h) { h.width = 0; }},
      {"a negative height", [](BITMAPINFOHEADER2& h) { h.height = -4; }},
      {"too wide", [](BITMAPINFOHEADER2& h) { h.width = 40000; }},
      {"too many pixels", [](BITMAPINFOHEADER2& h) { h.width = h.height = 10000; }},
  };
  for (const Case& c : cases) {
    BITMAPINFOHEADER2 header = PictureHeader(4, 4);
    c.spoil(header);
    // Created without CBM_INIT, so only the header can be the cause of the refusal.
    EXPECT_EQ(GpiCreateBitmap(memoryPs, &header, 0, nullptr, nullptr), nullptr) << c.what;
    BITMAPINFO2 badInfo = info;
    c.spoil(badInfo.header);
    // The bitmap's own header is valid here, which leaves the layout of the bits as the only
    // cause.
    const BITMAPINFOHEADER2 good = PictureHeader(4, 4);
    EXPECT_EQ(GpiCreateBitmap(memoryPs, &good, CBM_INIT, bits.data(), &badInfo), nullptr)
        << c.what << " in the bits' layout";
  }
  // The remaining calls keep valid headers and break one argument each: CBM_INIT without bits or
  // without their layout, an unknown option bit, a missing header and a missing space.
  const BITMAPINFOHEADER2 header = PictureHeader(4, 4);
  EXPECT_EQ(GpiCreateBitmap(memoryPs, &header, CBM_INIT, nullptr, &info), nullptr);
  EXPECT_EQ(GpiCreateBitmap(memoryPs, &header, CBM_INIT, bits.data(), nullptr), nullptr);
  EXPECT_EQ(GpiCreateBitmap(memoryPs, &header, CBM_INIT | 0x100, bits.data(), &info), nullptr);
  EXPECT_EQ(GpiCreateBitmap(memoryPs, nullptr, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(GpiCreateBitmap(nullptr, &header, 0, nullptr, nullptr), nullptr);
}

// The steps build on each other: each expectation depends on which bitmap the earlier calls left
// selected in which space, so their order matters.
TEST_F(BitmapTest, ABitmapIsSelectedIntoOneMemorySpaceAtATime) {
  const BITMAPINFOHEADER2 header = PictureHeader(4, 4);
  HBITMAP first = GpiCreateBitmap(memoryPs, &header, 0, nullptr, nullptr);
  HBITMAP second = GpiCreateBitmap(memoryPs, &header, 0, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A second space on the same device context, so a bitmap can be claimed from two sides.
  HPS otherPs = GpiCreatePS(nullptr, memoryDc, nullptr, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  HPS windowPs = GpiCreateSurfacePS(std::make_shared<PixelSurface>(4, 4));

  // GpiSetBitmap returns the bitmap selected before. Null therefore means that there was none,
  // while HBM_ERROR means that the call was refused.
  EXPECT_EQ(GpiSetBitmap(memoryPs, first), nullptr);
  EXPECT_EQ(GpiSetBitmap(memoryPs, first), first) << "selecting it again keeps it";
  EXPECT_EQ(GpiSetBitmap(otherPs, first), HBM_ERROR) << "selected elsewhere";
  EXPECT_EQ(GpiSetBitmap(windowPs, second), HBM_ERROR) << "not a memory space";
  EXPECT_EQ(GpiDeleteBitmap(first), 0) << "still selected";

  // Drawing goes into the selected bitmap and stays with it.
  const RECTL all{0, 0, 4, 4};
  ASSERT_EQ(WinFillRect(memoryPs, &all, CLR_GREEN), 1);
  // Selecting the second bitmap releases the first, and only then can the other space take it.
  EXPECT_EQ(GpiSetBitmap(memoryPs, second), first);
  EXPECT_EQ(GpiSetBitmap(otherPs, first), nullptr);
  const POINTL point{3, 3};
  // The green drawn through memoryPs is read back through the other space, so the pixels belong to
  // the bitmap and not to the space.
  EXPECT_EQ(GpiQueryPel(otherPs, &point), StandardColourRgb(CLR_GREEN));
  // The second bitmap was created without bits and has not been drawn on, so it reads as black.
  EXPECT_EQ(GpiQueryPel(memoryPs, &point), 0);

  EXPECT_EQ(GpiDestroyPS(otherPs), 1);
  EXPECT_EQ(GpiDeleteBitmap(first), 1) << "destroying the space deselected it";
  EXPECT_EQ(GpiDeleteBitmap(first), 0) << "already deleted";
  EXPECT_EQ(GpiSetBitmap(memoryPs, first), HBM_ERROR) << "a deleted bitmap";
  // Getting the second bitmap back shows that the refused selection just before left it in place.
  EXPECT_EQ(GpiSetBitmap(memoryPs, nullptr), second);
  // A memory space without a bitmap has no surface to report.
  EXPECT_EQ(GpiQuerySurface(memoryPs), nullptr);
  EXPECT_EQ(GpiSetBitmap(memoryPs, nullptr), nullptr);
  EXPECT_EQ(GpiDeleteBitmap(second), 1);
  EXPECT_EQ(GpiDeleteBitmap(nullptr), 0);
  EXPECT_EQ(GpiSetBitmap(nullptr, nullptr), HBM_ERROR);
  GpiDestroyPS(windowPs);
}

TEST_F(BitmapTest, SetBitmapBitsNeedsASelectedBitmapAndSaneArguments) {
  const BITMAPINFO2 info = PictureInfo(4, 4);
  const std::vector<BYTE> bits = PictureBits(4, 4, 3);
  // This must run before a bitmap is selected; with valid arguments, the missing bitmap is the
  // only reason to refuse.
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, 0, 4, bits.data(), &info), GPI_ALTERROR) << "no bitmap";
  const BITMAPINFOHEADER2 header = PictureHeader(4, 4);
  HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, 0, nullptr, nullptr);
  GpiSetBitmap(memoryPs, bitmap);
  // A copy of the valid layout with only the depth changed, so that the refusal can be traced to
  // it.
  BITMAPINFO2 eightBits = info;
  eightBits.header.bitCount = 8;
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, -1, 4, bits.data(), &info), GPI_ALTERROR);
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, 0, -4, bits.data(), &info), GPI_ALTERROR);
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, 0, 4, nullptr, &info), GPI_ALTERROR);
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, 0, 4, bits.data(), nullptr), GPI_ALTERROR);
  EXPECT_EQ(GpiSetBitmapBits(memoryPs, 0, 4, bits.data(), &eightBits), GPI_ALTERROR);
  EXPECT_EQ(GpiSetBitmapBits(nullptr, 0, 4, bits.data(), &info), GPI_ALTERROR);
  // None of the refused calls may have written anything, so all 4 x 4 pixels are still black.
  EXPECT_EQ(ReadPixels(*GpiQuerySurface(memoryPs)), std::vector<uint32_t>(16, 0));
  GpiSetBitmap(memoryPs, nullptr);
  GpiDeleteBitmap(bitmap);
}

TEST_F(BitmapTest, TheOneFormatIsOnePlaneOf24Bits) {
  // The value -7 marks entries that the query has not written.
  LONG formats[4] = {-7, -7, -7, -7};
  // The count is in LONGs, and a format takes two of them: planes, then bits per pixel. Success is
  // 1.
  ASSERT_EQ(GpiQueryDeviceBitmapFormats(memoryPs, 2, formats), 1);
  EXPECT_EQ(formats[0], 1);
  EXPECT_EQ(formats[1], 24);
  EXPECT_EQ(formats[2], -7) << "only the count asked for is written";
  // Room for two formats is offered, but there is only one, so the second pair is set to zero
  // instead of keeping the -7.
  ASSERT_EQ(GpiQueryDeviceBitmapFormats(memoryPs, 4, formats), 1);
  EXPECT_EQ(formats[2], 0);
  EXPECT_EQ(formats[3], 0);
  // A count of zero needs no array, whereas a null array with a positive count is refused, and so
  // is a negative count.
  EXPECT_EQ(GpiQueryDeviceBitmapFormats(memoryPs, 0, nullptr), 1);
  EXPECT_EQ(GpiQueryDeviceBitmapFormats(memoryPs, 2, nullptr), 0);
  EXPECT_EQ(GpiQueryDeviceBitmapFormats(memoryPs, -2, formats), 0);
  EXPECT_EQ(GpiQueryDeviceBitmapFormats(nullptr, 2, formats), 0);
}

}  // namespace

namespace {

using PackedBitmapTest = MemorySpaceTest;

// A packed bitmap keeps the bits as they were given, padding aside: its surface's rows are the
// bits' rows.
TEST_F(PackedBitmapTest, KeepsTheRowsOfItsBits) {
  // Width 5 pads its 15 bytes to 16 and width 7 its 21 to 24, while 32 fills its 96 bytes exactly.
  for (const auto& [width, height] : {std::pair{5, 3}, std::pair{32, 4}, std::pair{7, 1}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const BITMAPINFOHEADER2 header = PictureHeader(width, height);
    const BITMAPINFO2 info = PictureInfo(width, height);
    const std::vector<BYTE> bits = PictureBits(width, height, 9);
    HBITMAP bitmap =
        GpiCreateBitmap(memoryPs, &header, CBM_INIT | CBM_PACKED, bits.data(), &info);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
    std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(memoryPs);
    ASSERT_EQ(pixels->layout(), PixelSurface::Layout::packed);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // The surface uses the same stride as the bits, so rows begin at equal offsets in both.
    EXPECT_EQ(pixels->stride(), stride);
    for (LONG y = 0; y < height; ++y) {
      // Only the 3 * width colour bytes are compared, as the padding need not be kept.
      EXPECT_TRUE(std::equal(bits.begin() + y * stride, bits.begin() + y * stride + 3 * width,
                             pixels->bytesRow(y)))
          << "row " << y;
    }
    GpiSetBitmap(memoryPs, nullptr);
    GpiDeleteBitmap(bitmap);
  }
}

// Scan lines set, lines and fills drawn, and a blit out of it into a window's words: a packed
// bitmap gives every pixel that a bitmap of words gives.
TEST_F(PackedBitmapTest, DrawsAndBlitsAsABitmapOfWordsDoes) {
  // The same steps run once for each layout and the two results are compared, so the exact course
  // of the line need not be spelled out here.
  constexpr LONG kWidth = 13;
  constexpr LONG kHeight = 9;
  const BITMAPINFOHEADER2 header = PictureHeader(kWidth, kHeight);
  const BITMAPINFO2 info = PictureInfo(kWidth, kHeight);
  const std::vector<BYTE> bits = PictureBits(kWidth, kHeight, 3);
  std::vector<std::vector<uint32_t>> shown;
  for (const ULONG layout : {ULONG{0}, CBM_PACKED}) {
    HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, layout, nullptr, nullptr);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
    ASSERT_EQ(GpiSetBitmapBits(memoryPs, 1, 6, bits.data(), &info), 6);
    // Switches the space to RGB mode, without which the two colours below would be refused as
    // indices out of range.
    GpiCreateLogColorTable(memoryPs, 0, LCOLF_RGB, 0, 0, nullptr);
    const RECTL box{2, 1, 7, 5};
    ASSERT_EQ(WinFillRect(memoryPs, &box, 0x204060), 1);
    // With FM_XOR the result depends on the pixel already there, so the line tests reading from
    // the bitmap as well as writing to it.
    GpiSetMix(memoryPs, FM_XOR);
    GpiSetColor(memoryPs, 0x00FF00);
    const POINTL from{0, 8};
    const POINTL to{12, 0};
    GpiMove(memoryPs, &from);
    GpiLine(memoryPs, &to);

    // The window is one pixel larger on each side, so a blit that writes too far would show in its
    // border.
    auto window = std::make_shared<PixelSurface>(kWidth + 2, kHeight + 2);
    HPS windowPs = GpiCreateSurfacePS(window);
    const POINTL points[3] = {{1, 1}, {kWidth + 1, kHeight + 1}, {0, 0}};
    ASSERT_EQ(GpiBitBlt(windowPs, memoryPs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    std::vector<uint32_t> both = ReadPixels(*GpiQuerySurface(memoryPs));
    const std::vector<uint32_t> blitted = ReadPixels(*window);
    // The bitmap's pixels come first and the window's follow, so one comparison covers both, and
    // an index below 13 * 9 refers to the bitmap.
    both.insert(both.end(), blitted.begin(), blitted.end());
    shown.push_back(both);
    GpiDestroyPS(windowPs);
    GpiSetBitmap(memoryPs, nullptr);
    GpiDeleteBitmap(bitmap);
  }
  EXPECT_EQ(CountDifferences(shown[0], shown[1]), 0);
  // The line from (0, 8) to (12, 0) passes its midpoint (6, 4), which is also the top right pixel
  // of the fill, since the box ends before x = 7 and y = 5. The exclusive or there gives 0x20BF60.
  EXPECT_EQ(shown[0][4 * kWidth + 6], 0x204060u ^ 0x00FF00u) << "the line crosses the fill";
}

// A bitmap resized in place keeps its lower-left pixels and, within the largest size it has
// had, its block of memory.
TEST_F(PackedBitmapTest, ResizeKeepsThePixelsAndTheBlock) {
  for (const ULONG layout : {ULONG{0}, CBM_PACKED}) {
    SCOPED_TRACE(layout == 0 ? "words" : "packed");
    const BITMAPINFOHEADER2 header = PictureHeader(12, 8);
    const BITMAPINFO2 info = PictureInfo(12, 8);
    const std::vector<BYTE> bits = PictureBits(12, 8, 5);
    HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT | layout, bits.data(), &info);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
    std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(memoryPs);
    // The address of row 0 stands for the block; if a resize moved the pixels to new memory, the
    // comparisons below would notice.
    const uint8_t* block = pixels->bytesRow(0);

    // Shrinking to 5 x 3 and growing again to 9 x 8 shows what happens to pixels cut off on the
    // way: they must come back black, not with their old colours.
    const BITMAPINFOHEADER2 smaller = PictureHeader(5, 3);
    ASSERT_EQ(GpiResizeBitmap(bitmap, &smaller, 0), 1);
    const BITMAPINFOHEADER2 wider = PictureHeader(9, 8);
    ASSERT_EQ(GpiResizeBitmap(bitmap, &wider, 0), 1);
    // The 9 x 8 size fits within the original 12 x 8, so no new block is needed although the
    // bitmap was smaller in between.
    EXPECT_EQ(pixels->bytesRow(0), block);
    EXPECT_EQ(GpiQuerySurface(memoryPs), pixels) << "the selected bitmap stays the space's target";
    const std::vector<uint32_t> now = ReadPixels(*pixels);
    ASSERT_EQ(now.size(), 9u * 8u);
    for (LONG y = 0; y < 8; ++y) {
      for (LONG x = 0; x < 9; ++x) {
        // Only the 5 x 3 corner that survived the smaller size keeps the pattern, now at a row
        // length of 9.
        EXPECT_EQ(now[y * 9 + x], x < 5 && y < 3 ? PatternPixel(x, y, 5) : 0u) << x << ", " << y;
      }
    }

    // The bad header repeats the current size, so the depth is the only thing to refuse.
    BITMAPINFOHEADER2 bad = PictureHeader(9, 8);
    bad.bitCount = 8;
    EXPECT_EQ(GpiResizeBitmap(bitmap, &bad, 0), 0);
    EXPECT_EQ(GpiResizeBitmap(bitmap, nullptr, 0), 0);
    EXPECT_EQ(GpiResizeBitmap(bitmap, &smaller, 0x10), 0) << "an unknown option";

    // Discarding: the new size and the block stay, the pixels are the caller's to set.
    ASSERT_EQ(GpiResizeBitmap(bitmap, &smaller, RBM_DISCARD), 1);
    EXPECT_EQ(pixels->width(), 5);
    EXPECT_EQ(pixels->height(), 3);
    // Growing back with RBM_DISCARD checks size and block but no pixels, because their values are
    // not promised.
    ASSERT_EQ(GpiResizeBitmap(bitmap, &wider, RBM_DISCARD), 1);
    EXPECT_EQ(pixels->bytesRow(0), block);
    EXPECT_EQ(pixels->width(), 9) << "a refused resize changes nothing";
    GpiSetBitmap(memoryPs, nullptr);
    EXPECT_EQ(GpiDeleteBitmap(bitmap), 1);
    EXPECT_EQ(GpiResizeBitmap(bitmap, &wider, 0), 0) << "a deleted bitmap is unknown";
  }
}

}  // namespace
