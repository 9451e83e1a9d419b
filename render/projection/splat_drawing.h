// The splat drawing loops, included by the drawer units only, each of which instantiates them
// with its own way of testing a splat row. Everything here is local to the including unit, so
// that units compiled for other instruction sets share no inline code.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "render/projection/splat_drawers.h"

namespace {

// The plain depth test of one pixel: written only where the splat is nearer.
inline void DepthTest(FramePixel& pixel, uint64_t packed) {
  if (std::bit_cast<float>(static_cast<uint32_t>(packed)) > pixel.depth) {
    std::memcpy(&pixel, &packed, sizeof packed);
  }
}

// The one-pixel splat: the pixel at the anchor, if it lies in the band.
struct OnePixelSplat {
  static OnePixelSplat For(const SplatTarget& target) { return OnePixelSplat{target}; }
  const SplatTarget& target;
  void operator()(const SplatAnchor& a, int32_t bandBottom, int32_t bandTop) const {
    if (static_cast<uint32_t>(a.x) >= static_cast<uint32_t>(target.bufferWidth) ||
        a.y < bandBottom || a.y >= bandTop) {
      return;
    }
    target.tiles
        .marks[static_cast<size_t>(a.y / TileRows) * target.tiles.columns + a.x / TileWidth] = 1;
    DepthTest(target.frame[static_cast<size_t>(a.y) * target.bufferWidth + a.x], a.packed);
  }
};

// A splat of splat.width x splat.height pixels, clipped to the buffer's columns and the band's
// rows; Rows::Draw(row, left, width, rows, packed) depth-tests width pixels from column left
// in each of rows rows from row up. The checks are ordered so that no sum can overflow,
// whatever the anchor.
template <typename Rows>
struct RectangleSplat {
  static RectangleSplat For(const SplatTarget& target) {
    return RectangleSplat{target, Rows{target.bufferWidth}};
  }
  const SplatTarget& target;
  Rows rows;
  void operator()(const SplatAnchor& a, int32_t bandBottom, int32_t bandTop) const {
    if (a.x >= target.bufferWidth || a.y >= bandTop) return;
    const int32_t right = std::min(a.x + target.splat.width, target.bufferWidth);
    const int32_t top = std::min(a.y + target.splat.height, bandTop);
    const int32_t left = std::max(a.x, 0);
    const int32_t bottom = std::max(a.y, bandBottom);
    if (left >= right || bottom >= top) return;
    MarkTiles(target.tiles, left, bottom, right, top);
    rows.Draw(target.frame + static_cast<size_t>(bottom) * target.bufferWidth, left, right - left,
              top - bottom, a.packed);
  }
};

// Plain rows of a width known when compiling (the 2 x 2 pixels of zoom 1), or of any width
// (Width 0).
template <int32_t Width>
struct PlainRows {
  int32_t stride;
  void Draw(FramePixel* row, int32_t left, int32_t width, int32_t rows, uint64_t packed) const {
    row += left;
    if (Width > 0 && width == Width) {
      for (int32_t y = 0; y < rows; ++y, row += stride) {
        for (int32_t x = 0; x < Width; ++x) DepthTest(row[x], packed);
      }
      return;
    }
    for (int32_t y = 0; y < rows; ++y, row += stride) {
      for (int32_t x = 0; x < width; ++x) DepthTest(row[x], packed);
    }
  }
};

template <typename Splat>
void DrawAnchors(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                 int32_t bandBottom, int32_t bandTop) {
  const Splat splat = Splat::For(target);
  for (int32_t i = 0; i < count; ++i) splat(anchors[i], bandBottom, bandTop);
}

}  // namespace
