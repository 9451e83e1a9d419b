#include "render/frame/frame_buffer.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx512f"))) void FillClearAvx512(FramePixel* first, FramePixel* end,
                                                        FramePixel clear) {
  const __m512i line = _mm512_set1_epi64(static_cast<long long>(std::bit_cast<uint64_t>(clear)));
  for (FramePixel* p = first; p < end; p += 8) _mm512_store_si512(p, line);
}

__attribute__((target("avx2"))) void FillClearAvx2(FramePixel* first, FramePixel* end,
                                                   FramePixel clear) {
  const __m256i half = _mm256_set1_epi64x(static_cast<long long>(std::bit_cast<uint64_t>(clear)));
  for (FramePixel* p = first; p < end; p += 8) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), half);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p + 4), half);
  }
}
#endif

// Gives the pixels first <= p < end the clear value. Both lie on 64-byte boundaries, as the
// rows and the tiles' spans of a row do (a multiple of 16 pixels from a row's start). A loop
// over eight-byte pixels stores eight bytes at a time; whole lines (or pairs of pixels) at
// once make the clear as fast as the caches take the bytes.
void FillClear(FramePixel* first, FramePixel* end, FramePixel clear) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  switch (CurrentVectorWay()) {
    case VectorWay::Avx512:
      FillClearAvx512(first, end, clear);
      return;
    case VectorWay::Avx2:
      FillClearAvx2(first, end, clear);
      return;
    case VectorWay::Plain:
      break;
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

int AllocateFrameBuffer(FrameBufferState* frame, const BufferSize& size) {
  const size_t needed = (static_cast<size_t>(size.width) + 1) * static_cast<size_t>(size.height) *
                            sizeof(FramePixel) +
                        4;
  // Rows of another width lie elsewhere in the block, and a pass given up part-way may have
  // written some of them: whatever the block holds is unknown at the new size.
  if (size.width != frame->layoutWidth || size.height != frame->layoutHeight) {
    frame->clearedWidth = -1;
    frame->clearedHeight = -1;
  }
  frame->layoutWidth = size.width;
  frame->layoutHeight = size.height;
  // A window made smaller and then larger again within the largest size seen keeps its block:
  // a fresh one of that size would cost a page fault on every page at its first clear.
  if (frame->pixels && needed <= frame->capacity) return 0;
  std::free(frame->pixels);
  // On a 64-byte boundary, as the rows are then too: the vector projection works in aligned
  // chunks of eight pixels.
  const size_t rounded =
      (needed + FrameBufferAlignment - 1) / FrameBufferAlignment * FrameBufferAlignment;
  frame->pixels = static_cast<FramePixel*>(std::aligned_alloc(FrameBufferAlignment, rounded));
  frame->capacity = frame->pixels ? rounded : 0;
  frame->clearedWidth = -1;
  frame->clearedHeight = -1;
  if (!frame->pixels) frame->layoutWidth = frame->layoutHeight = -1;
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
      FillClear(row, row + size.width, clear);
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
        FillClear(row + first * TileWidth, row + column * TileWidth, clear);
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
