// Reading back what the render window shows and what the renderer drew last, for programs
// and tests that hold the one against the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// Pixels, 0x00RRGGBB, row 0 at the bottom.
struct PixelPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The window's pixels as its surface holds them now; empty when it has none.
PixelPicture ReadWindowPixels(HWND window);
// The renderer's last picture over its lower-left width x height, cut to the picture's size.
// Only while no render cycle runs (the drawing side idle, or the cycle lock held).
PixelPicture ReadRenderedPicture(int32_t width, int32_t height);

struct PictureDifference {
  int64_t count = 0;  // pixels of actual that differ, or that expected does not cover
  int32_t x = -1;     // the first of them, bottom row first
  int32_t y = -1;
  uint32_t actual = 0;
  uint32_t expected = 0;
};
// Every pixel of actual against the same pixel of expected.
PictureDifference ComparePictures(const PixelPicture& actual, const PixelPicture& expected);
