// Test support: 24-bit bottom-up bitmap bits and a memory presentation space to hold bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"

// The header and info of a width x height picture of 24 bits per pixel.
BITMAPINFOHEADER2 PictureHeader(LONG width, LONG height);
BITMAPINFO2 PictureInfo(LONG width, LONG height);

// Bits of a width x height picture: bottom row first, blue, green, red, rows padded to four
// bytes with 0xEE filler; pixel (x, y) has the colour PatternPixel(x, y, seed).
std::vector<BYTE> PictureBits(LONG width, LONG height, uint32_t seed);

// A memory device context and presentation space opened as the display surface opens them.
class MemorySpaceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HDC memoryDc = nullptr;
  HPS memoryPs = nullptr;
};
