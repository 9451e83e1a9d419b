// The AVX-512 way of drawing splats: each row of a splat is one or a few chunks of eight
// pixels, each depth-tested with one compare and one blend.
#include "render/projection/splat_drawers.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// What the drawing loops include comes first, compiled as for every machine: only the loops
// and the row test are compiled for AVX-512, and nothing of them is shared with other units.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq")
#endif

#include "render/projection/splat_drawing.h"

namespace {

// Eight pixels are sixteen float lanes, the depth in the even ones. A chunk is the eight
// pixels at a multiple of eight in a row: the buffer and its rows start on 64-byte boundaries,
// so a chunk never leaves its row, and a load of the chunk that the voxel before stored is
// served from that store at once (a load that only overlaps a store waits for it to reach the
// cache).
constexpr __mmask16 DepthLanes = 0x5555;
constexpr int32_t ChunkPixels = 8;

// Depth-tests the lanes of the chunk against the splat and stores the whole chunk again.
inline void TestChunk(FramePixel* chunk, __mmask16 lanes, __m512 splat) {
  const __m512 old = _mm512_load_ps(reinterpret_cast<const float*>(chunk));
  const __mmask16 nearer =
      _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(lanes & DepthLanes), splat, old, _CMP_GT_OQ);
  // A pixel's shadeRef lane follows its depth lane.
  _mm512_store_ps(reinterpret_cast<float*>(chunk),
                  _mm512_mask_mov_ps(old, static_cast<__mmask16>(nearer | nearer << 1), splat));
}

// The lanes of pixels first .. first + count - 1 of a run of chunks, 0 < count and
// first + count <= 32.
inline uint64_t RunLanes(int32_t first, int32_t count) {
  return (~uint64_t{0} >> (64 - 2 * count)) << (2 * first);
}

struct Avx512Rows {
  int32_t stride;

  void Draw(FramePixel* row, int32_t left, int32_t width, int32_t rows, uint64_t packed) const {
    const __m512 splat = _mm512_castsi512_ps(_mm512_set1_epi64(static_cast<long long>(packed)));
    FramePixel* first = row + (left & ~(ChunkPixels - 1));
    const int32_t offset = left & (ChunkPixels - 1);
    const int32_t end = offset + width;
    const int32_t chunks = (end + ChunkPixels - 1) / ChunkPixels;
    if (end <= 4 * ChunkPixels) {
      const uint64_t lanes = RunLanes(offset, width);
      for (int32_t y = 0; y < rows; ++y, first += stride) {
        TestChunk(first, static_cast<__mmask16>(lanes), splat);
        for (int32_t c = 1; c < chunks; ++c) {
          TestChunk(first + c * ChunkPixels, static_cast<__mmask16>(lanes >> (16 * c)), splat);
        }
      }
      return;
    }
    // Wider than four chunks (a zoom of 6 or more at the quarter level): the first and the
    // last chunk in part, the ones between whole.
    const __mmask16 firstLanes = static_cast<__mmask16>(RunLanes(offset, ChunkPixels - offset));
    const __mmask16 lastLanes =
        static_cast<__mmask16>(RunLanes(0, end - (chunks - 1) * ChunkPixels));
    for (int32_t y = 0; y < rows; ++y, first += stride) {
      TestChunk(first, firstLanes, splat);
      for (int32_t c = 1; c < chunks - 1; ++c) TestChunk(first + c * ChunkPixels, 0xFFFF, splat);
      TestChunk(first + (chunks - 1) * ChunkPixels, lastLanes, splat);
    }
  }
};

// The depth test of a chunk held in a register.
inline __m512 Tested(__m512 chunk, __mmask16 lanes, __m512 splat) {
  const __mmask16 nearer =
      _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(lanes & DepthLanes), splat, chunk, _CMP_GT_OQ);
  return _mm512_mask_mov_ps(chunk, static_cast<__mmask16>(nearer | nearer << 1), splat);
}

// Splats of Height rows and at most MaxWindowWidth columns. Neighbouring voxels of a row of
// voxels share chunks, so that each depth test waits for the store of the one before: here the
// two chunks of each row that the last splat touched stay in registers while the next splats
// fall in them too, and go back to the buffer only when a splat falls elsewhere. A splat cut at
// the band's or the buffer's edge is drawn through the buffer, after the window went back.
constexpr int32_t MaxWindowWidth = ChunkPixels + 1;

template <int Height>
void DrawAnchorsWindowed(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                         int32_t bandBottom, int32_t bandTop) {
  const RectangleSplat<Avx512Rows> clipped = RectangleSplat<Avx512Rows>::For(target);
  const int32_t width = target.splat.width;
  const int32_t stride = target.bufferWidth;
  // The window: chunks at base and base + 8 of Height rows from base on.
  FramePixel* base = nullptr;
  __m512 low[Height], high[Height];
  const auto store = [&] {
    if (!base) return;
    for (int r = 0; r < Height; ++r) {
      _mm512_store_ps(reinterpret_cast<float*>(base + r * stride), low[r]);
      _mm512_store_ps(reinterpret_cast<float*>(base + r * stride + ChunkPixels), high[r]);
    }
    base = nullptr;
  };
  const auto load = [&](FramePixel* at) {
    for (int r = 0; r < Height; ++r) {
      low[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride));
      high[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride + ChunkPixels));
    }
    base = at;
  };
  for (int32_t i = 0; i < count; ++i) {
    const SplatAnchor& a = anchors[i];
    const int32_t chunkX = a.x & ~(ChunkPixels - 1);
    // Wholly inside the band, with both chunks inside the row.
    if (!(a.x >= 0 && chunkX + 2 * ChunkPixels <= stride && a.y >= bandBottom &&
          a.y <= bandTop - Height)) {
      store();
      clipped(a, bandBottom, bandTop);
      continue;
    }
    FramePixel* at = target.frame + static_cast<size_t>(a.y) * stride + chunkX;
    if (at != base) {
      if (base && at == base + ChunkPixels) {
        // One chunk further along the row: the first goes back, the second becomes the first.
        for (int r = 0; r < Height; ++r) {
          _mm512_store_ps(reinterpret_cast<float*>(base + r * stride), low[r]);
          low[r] = high[r];
          high[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride + ChunkPixels));
        }
        base = at;
      } else {
        store();
        load(at);
      }
    }
    MarkTiles(target.tiles, a.x, a.y, a.x + width, a.y + Height);
    const __m512 splat = _mm512_castsi512_ps(_mm512_set1_epi64(static_cast<long long>(a.packed)));
    const uint64_t lanes = RunLanes(a.x - chunkX, width);
    const __mmask16 lowLanes = static_cast<__mmask16>(lanes);
    const __mmask16 highLanes = static_cast<__mmask16>(lanes >> 16);
    for (int r = 0; r < Height; ++r) {
      low[r] = Tested(low[r], lowLanes, splat);
      high[r] = Tested(high[r], highLanes, splat);
    }
  }
  store();
}

// A window of the two-window drawer: two chunks of Height rows from base on, in registers.
template <int Height>
struct Window {
  FramePixel* base = nullptr;
  int32_t x = 0;  // base's column and row
  int32_t y = 0;
  __m512 low[Height] = {};
  __m512 high[Height] = {};
};

template <int Height>
__attribute__((always_inline)) inline void StoreWindow(Window<Height>& w, int32_t stride) {
  if (!w.base) return;
  for (int r = 0; r < Height; ++r) {
    _mm512_store_ps(reinterpret_cast<float*>(w.base + r * stride), w.low[r]);
    _mm512_store_ps(reinterpret_cast<float*>(w.base + r * stride + ChunkPixels), w.high[r]);
  }
  w.base = nullptr;
}

// Whether the window holds any pixel of the two chunks of Height rows at column x, row y.
template <int Height>
__attribute__((always_inline)) inline bool Overlaps(const Window<Height>& w, int32_t x,
                                                    int32_t y) {
  return w.base && x - w.x < 2 * ChunkPixels && w.x - x < 2 * ChunkPixels && y - w.y < Height &&
         w.y - y < Height;
}

// Makes w hold the chunks at (x, y), at: the one chunk it keeps when the new place is one
// chunk further along its row, or none. The other window gives back first what it holds of
// the new place, so that every pixel has one copy, in a window or in the buffer.
template <int Height>
__attribute__((always_inline)) inline void MoveWindow(Window<Height>& w, Window<Height>& other,
                                                      FramePixel* at, int32_t x, int32_t y,
                                                      int32_t stride) {
  if (Overlaps(other, x, y)) StoreWindow(other, stride);
  if (w.base && at == w.base + ChunkPixels) {
    for (int r = 0; r < Height; ++r) {
      _mm512_store_ps(reinterpret_cast<float*>(w.base + r * stride), w.low[r]);
      w.low[r] = w.high[r];
      w.high[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride + ChunkPixels));
    }
  } else {
    StoreWindow(w, stride);
    for (int r = 0; r < Height; ++r) {
      w.low[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride));
      w.high[r] = _mm512_load_ps(reinterpret_cast<const float*>(at + r * stride + ChunkPixels));
    }
  }
  w.base = at;
  w.x = x;
  w.y = y;
}

template <int Height>
__attribute__((always_inline)) inline void TestWindow(Window<Height>& w, __mmask16 lowLanes,
                                                      __mmask16 highLanes, __m512 splat) {
  for (int r = 0; r < Height; ++r) {
    w.low[r] = Tested(w.low[r], lowLanes, splat);
    w.high[r] = Tested(w.high[r], highLanes, splat);
  }
}

// The windowed drawing with two windows, for splats of up to four rows: the voxels of a plane
// shaped like a ring come by rows, each row near both of the ring's ends, and a single window
// would be given back and loaded again at each jump from one end to the other. The window
// used less recently makes room for a new place.
template <int Height>
void DrawAnchorsTwoWindows(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                           int32_t bandBottom, int32_t bandTop) {
  const RectangleSplat<Avx512Rows> clipped = RectangleSplat<Avx512Rows>::For(target);
  const int32_t width = target.splat.width;
  const int32_t stride = target.bufferWidth;
  Window<Height> first, second;
  bool firstLast = false;  // whether the last splat fell in the first window
  for (int32_t i = 0; i < count; ++i) {
    const SplatAnchor& a = anchors[i];
    const int32_t chunkX = a.x & ~(ChunkPixels - 1);
    if (!(a.x >= 0 && chunkX + 2 * ChunkPixels <= stride && a.y >= bandBottom &&
          a.y <= bandTop - Height)) {
      StoreWindow(first, stride);
      StoreWindow(second, stride);
      clipped(a, bandBottom, bandTop);
      continue;
    }
    FramePixel* at = target.frame + static_cast<size_t>(a.y) * stride + chunkX;
    MarkTiles(target.tiles, a.x, a.y, a.x + width, a.y + Height);
    const __m512 splat = _mm512_castsi512_ps(_mm512_set1_epi64(static_cast<long long>(a.packed)));
    const uint64_t lanes = RunLanes(a.x - chunkX, width);
    const __mmask16 lowLanes = static_cast<__mmask16>(lanes);
    const __mmask16 highLanes = static_cast<__mmask16>(lanes >> 16);
    bool useFirst;
    if (at == first.base) {
      useFirst = true;
    } else if (at == second.base) {
      useFirst = false;
    } else if (first.base && at == first.base + ChunkPixels) {
      MoveWindow(first, second, at, chunkX, a.y, stride);
      useFirst = true;
    } else if (second.base && at == second.base + ChunkPixels) {
      MoveWindow(second, first, at, chunkX, a.y, stride);
      useFirst = false;
    } else if (!first.base || (second.base && !firstLast)) {
      MoveWindow(first, second, at, chunkX, a.y, stride);
      useFirst = true;
    } else {
      MoveWindow(second, first, at, chunkX, a.y, stride);
      useFirst = false;
    }
    if (useFirst) {
      TestWindow(first, lowLanes, highLanes, splat);
    } else {
      TestWindow(second, lowLanes, highLanes, splat);
    }
    firstLast = useFirst;
  }
  StoreWindow(first, stride);
  StoreWindow(second, stride);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

AnchorDrawer Avx512AnchorDrawer(const SplatSize& splat) {
  if (!UseAvx512() || splat.onePixel || splat.width < 2) return nullptr;
  if (splat.width <= MaxWindowWidth) {
    switch (splat.height) {
      case 2:
        return DrawAnchorsTwoWindows<2>;
      case 3:
        return DrawAnchorsTwoWindows<3>;
      case 4:
        return DrawAnchorsTwoWindows<4>;
      case 5:
        return DrawAnchorsWindowed<5>;
      case 6:
        return DrawAnchorsWindowed<6>;
      case 7:
        return DrawAnchorsWindowed<7>;
      case 8:
        return DrawAnchorsWindowed<8>;
      default:
        break;
    }
  }
  return DrawAnchors<RectangleSplat<Avx512Rows>>;
}

#else

AnchorDrawer Avx512AnchorDrawer(const SplatSize&) { return nullptr; }

#endif
