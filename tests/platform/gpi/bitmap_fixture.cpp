/*
 * Builds bitmap headers and bits from the shared pixel pattern, and opens and closes the memory
 * space that the bitmap tests work in.
 */
#include "tests/platform/gpi/bitmap_fixture.h"

#include "tests/platform/gpi/surface_fixture.h"

BITMAPINFOHEADER2 PictureHeader(LONG width, LONG height) {
  BITMAPINFOHEADER2 header{};
  header.headerSize = sizeof(BITMAPINFOHEADER2);
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bitCount = 24;
  header.compression = BCA_UNCOMP;
  header.resolutionX = 70;
  header.resolutionY = 70;
  header.identifier = 1;
  return header;
}

BITMAPINFO2 PictureInfo(LONG width, LONG height) { return BITMAPINFO2{PictureHeader(width, height)}; }

std::vector<BYTE> PictureBits(LONG width, LONG height, uint32_t seed) {
  // Rounds the three bytes per pixel up to a multiple of four: width 5 gives (15 + 3) / 4 * 4 =
  // 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  // The whole buffer starts as filler; the loop overwrites the pixel bytes only, so the padding
  // keeps it.
  std::vector<BYTE> bits(stride * height, 0xEE);
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const uint32_t colour = PatternPixel(x, y, seed);
      BYTE* pixel = &bits[y * stride + 3 * x];
      pixel[0] = colour & 0xFF;
      pixel[1] = colour >> 8 & 0xFF;
      pixel[2] = colour >> 16 & 0xFF;
    }
  }
  return bits;
}

// The space is created on the device context, so a null context ends the setup before it is used.
void MemorySpaceTest::SetUp() {
  const DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
  memoryDc = DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
  ASSERT_NE(memoryDc, nullptr);
  const SIZEL size{0, 0};
  memoryPs = GpiCreatePS(nullptr, memoryDc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(memoryPs, nullptr);
}

// Destroys the space before closing the device context it was created on.
void MemorySpaceTest::TearDown() {
  EXPECT_EQ(GpiDestroyPS(memoryPs), 1);
  EXPECT_EQ(DevCloseDC(memoryDc), 1);
}
