#include "render/frame_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "render/display_surface.h"
#include "render/pixel_region.h"

FramePixel* FrameBuffer = nullptr;
size_t FrameBufferBytes = 0;
RECTL FrameBufferCoverage = EmptyRegion;
uint64_t FrameBufferIds[4] = {0, 0, 0, uint64_t{1} << 63};
int FirstPass = 1;

namespace {

// The size the buffer was last cleared with; -1 before the first clear and after a
// reallocation, whose content is unknown.
int32_t clearedWidth = -1;
int32_t clearedHeight = -1;

}  // namespace

FramePixel ClearFramePixel() {
  return FramePixel{std::bit_cast<float>(ClearDepthBits), ClearShadeRef};
}

int AllocateFrameBuffer() {
  size_t needed = (static_cast<size_t>(BufferWidth) + 1) * static_cast<size_t>(BufferHeight) *
                      sizeof(FramePixel) +
                  4;
  if (FrameBuffer && needed == FrameBufferBytes) return 0;
  std::free(FrameBuffer);
  // On a 64-byte boundary, as the rows are then too: the vector projection works in aligned
  // chunks of eight pixels.
  FrameBuffer = static_cast<FramePixel*>(
      std::aligned_alloc(FrameBufferAlignment, (needed + FrameBufferAlignment - 1) /
                                                   FrameBufferAlignment * FrameBufferAlignment));
  FrameBufferBytes = FrameBuffer ? needed : 0;
  clearedWidth = -1;
  clearedHeight = -1;
  return FrameBuffer ? 0 : 1;
}

void ClearFrameBuffer() {
  RECTL region = FrameBufferCoverage;
  if (clearedWidth != BufferWidth || clearedHeight != BufferHeight) {
    region = RECTL{0, 0, BufferWidth, BufferHeight};
  }
  const FramePixel clear = ClearFramePixel();
  for (int32_t y = region.yBottom; y < region.yTop; ++y) {
    FramePixel* row = FrameBuffer + RowOffsets[y];
    std::fill(row + region.xLeft, row + region.xRight, clear);
  }
  clearedWidth = BufferWidth;
  clearedHeight = BufferHeight;
  FrameBufferCoverage = EmptyRegion;
  FrameBufferIds[0] = FrameBufferIds[1] = FrameBufferIds[2] = 0;
  FrameBufferIds[3] = uint64_t{1} << 63;
}
