#include "render/frame/frame_buffer.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "render/frame/display_surface.h"
#include "render/frame/frame_tiles.h"
#include "render/frame/pixel_region.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx512f"))) void FillClearAvx512(FramePixel* first, FramePixel* end,
                                                        FramePixel clear) {
  const __m512i line = _mm512_set1_epi64(static_cast<long long>(std::bit_cast<uint64_t>(clear)));
  for (FramePixel* p = first; p < end; p += 8) _mm512_store_si512(p, line);
}
#endif

// Gives the pixels first <= p < end the clear value. Both lie on 64-byte boundaries, as the
// rows and the tiles' spans of a row do (a multiple of 16 pixels from a row's start). A loop
// over eight-byte pixels stores eight bytes at a time; whole lines (or pairs of pixels) at
// once make the clear as fast as the caches take the bytes.
void FillClear(FramePixel* first, FramePixel* end, FramePixel clear) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (UseAvx512()) {
    FillClearAvx512(first, end, clear);
    return;
  }
  // Every x86-64 machine stores sixteen bytes at once (a copy of two pixels would be compiled
  // as two eight-byte stores).
  const __m128i pair = _mm_set1_epi64x(static_cast<long long>(std::bit_cast<uint64_t>(clear)));
  for (FramePixel* p = first; p < end; p += 2) _mm_store_si128(reinterpret_cast<__m128i*>(p), pair);
#else
  const FramePixel pair[2] = {clear, clear};
  for (FramePixel* p = first; p < end; p += 2) std::memcpy(p, pair, sizeof pair);
#endif
}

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
  FrameBuffer = static_cast<FramePixel*>(std::aligned_alloc(
      FrameBufferAlignment,
      (needed + FrameBufferAlignment - 1) / FrameBufferAlignment * FrameBufferAlignment));
  FrameBufferBytes = FrameBuffer ? needed : 0;
  clearedWidth = -1;
  clearedHeight = -1;
  return FrameBuffer ? 0 : 1;
}

bool BeginClear() {
  const bool whole = clearedWidth != BufferWidth || clearedHeight != BufferHeight;
  FitFrameTiles();
  return whole;
}

void ClearFrameRows(int32_t bottom, int32_t top, bool whole) {
  const FramePixel clear = ClearFramePixel();
  if (whole) {
    for (int32_t y = bottom; y < top; ++y) {
      FramePixel* row = FrameBuffer + RowOffsets[y];
      FillClear(row, row + BufferWidth, clear);
    }
    std::memset(FrameTiles.marks + static_cast<size_t>(bottom / TileRows) * FrameTiles.columns, 0,
                static_cast<size_t>(top / TileRows - bottom / TileRows) * FrameTiles.columns);
    return;
  }
  for (int32_t tileRow = bottom / TileRows; tileRow < top / TileRows; ++tileRow) {
    uint8_t* marks = FrameTiles.marks + static_cast<size_t>(tileRow) * FrameTiles.columns;
    for (int32_t column = 0; column < FrameTiles.columns;) {
      if (!marks[column]) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < FrameTiles.columns && marks[column]) marks[column++] = 0;
      for (int32_t y = tileRow * TileRows; y < (tileRow + 1) * TileRows; ++y) {
        FramePixel* row = FrameBuffer + RowOffsets[y];
        FillClear(row + first * TileWidth, row + column * TileWidth, clear);
      }
    }
  }
}

void EndClear() {
  clearedWidth = BufferWidth;
  clearedHeight = BufferHeight;
  FrameBufferCoverage = EmptyRegion;
  FrameBufferIds[0] = FrameBufferIds[1] = FrameBufferIds[2] = 0;
  FrameBufferIds[3] = uint64_t{1} << 63;
}

void ClearFrameBuffer() {
  const bool whole = BeginClear();
  ClearFrameRows(0, BufferHeight, whole);
  EndClear();
}
