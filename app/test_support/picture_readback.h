// Reading back what the render window shows and what the renderer drew last, for programs
// and tests that hold the one against the other. A window of the largest size holds a
// quarter of a gigabyte of pixels, so the comparisons read both in place. Only while no
// render cycle runs (the drawing side idle, or the cycle lock held).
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

struct Renderer;

// The renderer's last picture over its lower-left width x height, cut to the picture's size.
PixelPicture ReadRenderedPicture(const Renderer& renderer, int32_t width, int32_t height);

struct PictureDifference {
  int64_t count = 0;  // pixels that differ, or that the other side does not cover
  int32_t x = -1;     // the first of them, bottom row first
  int32_t y = -1;
  uint32_t actual = 0;
  uint32_t expected = 0;
};
// Every pixel of the window against the renderer's last picture at the same place.
PictureDifference CompareWindowWithPicture(const Renderer& renderer, HWND window);
// The renderer's last picture against an earlier copy of it, over the copy's area.
PictureDifference ComparePictureWith(const Renderer& renderer, const PixelPicture& earlier);

// One digest of each row of the window's pixels, bottom row first, so that a later look can
// tell which rows changed without a copy of the pixels.
std::vector<uint64_t> WindowRowDigests(HWND window);
