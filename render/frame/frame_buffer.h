// The frame buffer: per pixel the depth of the nearest surface drawn so far and which object
// and normal direction cover it. Colours are resolved later, in the conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "render/frame/buffer_size.h"
#include "render/frame/frame_tiles.h"
#include "render/frame/pixel_region.h"

struct FramePixel {
  float depth;        // larger is nearer
  uint32_t shadeRef;  // object id << 24 | normal index
};
static_assert(sizeof(FramePixel) == 8);

// The cleared pixel: the float nearest to -1.0e21 (farther than any surface), object 255
// (the background's table), normal index 0.
inline constexpr uint32_t ClearDepthBits = 0xE258D727u;
inline constexpr uint32_t ClearShadeRef = 0xFF000000u;
FramePixel ClearFramePixel();

inline constexpr size_t FrameBufferAlignment = 64;

// The frame buffer of a renderer, at the renderer's BufferSize. Drawing thread only.
struct FrameBufferState {
  // width x height pixels, row 0 at the bottom; pixel (x, y) at rowOffsets[y] + x. Starts on a
  // FrameBufferAlignment boundary.
  FramePixel* pixels = nullptr;
  size_t capacity = 0;  // of the block allocated, the largest size's since the last allocation
  // The size the block's rows are laid out for (-1 without a block).
  int32_t layoutWidth = -1;
  int32_t layoutHeight = -1;
  // The pixels that may differ from the clear value lie inside this region; the projection
  // widens it, the clear empties it.
  RECTL coverage = EmptyRegion;
  // Bit id % 64 of word id / 64 is set for every object id whose tags the buffer may hold (the
  // clear value's 255 always): the conversion looks up the shade tables of these ids only. The
  // projection sets the bits, the clear resets them.
  uint64_t ids[4] = {0, 0, 0, uint64_t{1} << 63};
  // The marks of the buffer's tiles: set by the projection (each band in its own rows), cleared
  // by the clear; they fit the size after BeginClear.
  TileMarks tiles;
  size_t tileCapacity = 0;
  // The size the buffer was last cleared with; -1 before the first clear and after a
  // reallocation or a change of the layout, when its content is unknown.
  int32_t clearedWidth = -1;
  int32_t clearedHeight = -1;
};

// Makes the buffer fit the size: ((width + 1) x height) x 8 + 4 bytes, allocated afresh only
// when that is more than the block holds; a block kept for another size counts as never
// cleared. Returns 0, or 1 when the allocation failed (the old buffer is then gone).
[[nodiscard]] int AllocateFrameBuffer(FrameBufferState* frame, const BufferSize& size);

// Gives every pixel of the buffer the clear value. Only the marked tiles are written when the
// buffer was cleared before with the same width and height, since nothing else can differ.
void ClearFrameBuffer(FrameBufferState* frame, const BufferSize& size);

// The same clear in three steps, so that bands of rows can be cleared on several threads:
// BeginClear (drawing thread) fits the tile marks to the buffer and returns whether every pixel
// must be written; ClearFrameRows clears the rows bottom <= y < top (multiples of TileRows),
// wholly or in their marked tiles, and unmarks them; EndClear (drawing thread, after every band)
// empties the coverage and the ids.
bool BeginClear(FrameBufferState* frame, const BufferSize& size);
void ClearFrameRows(const FrameBufferState& frame, const BufferSize& size, int32_t bottom,
                    int32_t top, bool whole);
void EndClear(FrameBufferState* frame, const BufferSize& size);
