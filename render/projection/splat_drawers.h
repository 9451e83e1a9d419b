// Drawing the splats of a plane's anchors into the frame buffer, clipped to a band of rows:
// every pixel of a splat gets the anchor's depth and tag where the splat is strictly nearer.
// There is a plain way for every machine, an AVX2 way and an AVX-512 way; all write the same
// pixels.
#pragma once

#include <cstdint>

#include "render/frame/frame_buffer.h"
#include "render/frame/frame_tiles.h"
#include "render/projection/plane_walk.h"
#include "render/projection/projection.h"

// The buffer and the splat size of one object's projection.
struct SplatTarget {
  FramePixel* frame;    // on a FrameBufferAlignment boundary
  int32_t bufferWidth;  // a multiple of 32
  int32_t bufferHeight;
  SplatSize splat;
  TileMarks tiles;  // of the buffer
};

// Draws count anchors in order, each splat clipped to the buffer's columns and to the rows
// bandBottom <= y < bandTop (inside the buffer), and marks the tiles each drawn splat touches.
using AnchorDrawer = void (*)(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                              int32_t bandBottom, int32_t bandTop);

// The plain drawer for the splat size.
AnchorDrawer PlainAnchorDrawer(const SplatSize& splat);
// The AVX-512 drawer, or null where the build lacks it, the pass does not take that way or for
// one-pixel splats.
AnchorDrawer Avx512AnchorDrawer(const SplatSize& splat);
// The same for AVX2.
AnchorDrawer Avx2AnchorDrawer(const SplatSize& splat);
// The drawer of the way the pass takes.
AnchorDrawer ChooseAnchorDrawer(const SplatSize& splat);
