// The frame buffer: per pixel the depth of the nearest surface drawn so far and which object
// and normal direction cover it. Colours are resolved later, in the conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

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

// BufferWidth x BufferHeight pixels, row 0 at the bottom; pixel (x, y) at RowOffsets[y] + x.
// Starts on a FrameBufferAlignment boundary. Drawing thread only.
extern FramePixel* FrameBuffer;
inline constexpr size_t FrameBufferAlignment = 64;
// Bytes of the last allocation.
extern size_t FrameBufferBytes;
// The pixels that may differ from the clear value lie inside this region; the projection
// widens it, the clear empties it.
extern RECTL FrameBufferCoverage;
// Bit id % 64 of word id / 64 is set for every object id whose tags the buffer may hold (the
// clear value's 255 always): the conversion looks up the shade tables of these ids only. The
// projection sets the bits, the clear resets them.
extern uint64_t FrameBufferIds[4];
// 1 until the first render pass has set the buffers up.
extern int FirstPass;

// Makes the buffer fit BufferWidth x BufferHeight: ((BufferWidth + 1) x BufferHeight) x 8 + 4
// bytes, allocated afresh only when that size changes. Returns 0, or 1 when the allocation
// failed (the old buffer is then gone).
[[nodiscard]] int AllocateFrameBuffer();

// Gives every pixel of the buffer the clear value. Only the marked tiles (FrameTiles) are
// written when the buffer was cleared before with the same width and height, since nothing
// else can differ.
void ClearFrameBuffer();

// The same clear in three steps, so that bands of rows can be cleared on several threads:
// BeginClear (drawing thread) fits the tile marks to the buffer and returns whether every pixel
// must be written; ClearFrameRows clears the rows bottom <= y < top (multiples of TileRows),
// wholly or in their marked tiles, and unmarks them; EndClear (drawing thread, after every band)
// empties the coverage and the ids.
bool BeginClear();
void ClearFrameRows(int32_t bottom, int32_t top, bool whole);
void EndClear();
