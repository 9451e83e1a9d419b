#include "render/frame/frame_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

FramePixel ClearFramePixel() {
  return FramePixel{std::bit_cast<float>(ClearDepthBits), ClearShadeRef};
}

int AllocateFrameBuffer(FrameBufferState* frame, const BufferSize& size) {
  size_t needed = (static_cast<size_t>(size.width) + 1) * static_cast<size_t>(size.height) *
                      sizeof(FramePixel) +
                  4;
  if (frame->pixels && needed == frame->bytes) return 0;
  std::free(frame->pixels);
  // On a 64-byte boundary, as the rows are then too: the vector projection works in aligned
  // chunks of eight pixels.
  frame->pixels = static_cast<FramePixel*>(std::aligned_alloc(
      FrameBufferAlignment,
      (needed + FrameBufferAlignment - 1) / FrameBufferAlignment * FrameBufferAlignment));
  frame->bytes = frame->pixels ? needed : 0;
  frame->clearedWidth = -1;
  frame->clearedHeight = -1;
  return frame->pixels ? 0 : 1;
}

bool BeginClear(FrameBufferState* frame, const BufferSize& size) {
  const bool whole = frame->clearedWidth != size.width || frame->clearedHeight != size.height;
  FitFrameTiles(&frame->tiles, &frame->tileCapacity, size.width, size.height);
  return whole;
}

void ClearFrameRows(const FrameBufferState& frame, const BufferSize& size, int32_t bottom,
                    int32_t top, bool whole) {
  const FramePixel clear = ClearFramePixel();
  const TileMarks& tiles = frame.tiles;
  if (whole) {
    for (int32_t y = bottom; y < top; ++y) {
      FramePixel* row = frame.pixels + size.rowOffsets[y];
      std::fill(row, row + size.width, clear);
    }
    std::memset(tiles.marks + static_cast<size_t>(bottom / TileRows) * tiles.columns, 0,
                static_cast<size_t>(top / TileRows - bottom / TileRows) * tiles.columns);
    return;
  }
  for (int32_t tileRow = bottom / TileRows; tileRow < top / TileRows; ++tileRow) {
    uint8_t* marks = tiles.marks + static_cast<size_t>(tileRow) * tiles.columns;
    for (int32_t column = 0; column < tiles.columns;) {
      if (!marks[column]) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < tiles.columns && marks[column]) marks[column++] = 0;
      for (int32_t y = tileRow * TileRows; y < (tileRow + 1) * TileRows; ++y) {
        FramePixel* row = frame.pixels + size.rowOffsets[y];
        std::fill(row + first * TileWidth, row + column * TileWidth, clear);
      }
    }
  }
}

void EndClear(FrameBufferState* frame, const BufferSize& size) {
  frame->clearedWidth = size.width;
  frame->clearedHeight = size.height;
  frame->coverage = EmptyRegion;
  frame->ids[0] = frame->ids[1] = frame->ids[2] = 0;
  frame->ids[3] = uint64_t{1} << 63;
}

void ClearFrameBuffer(FrameBufferState* frame, const BufferSize& size) {
  const bool whole = BeginClear(frame, size);
  ClearFrameRows(*frame, size, 0, size.height, whole);
  EndClear(frame, size);
}
