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
#include <type_traits>
#include <utility>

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

// Calls f(std::integral_constant<int, r>) for r = 0 .. Count - 1, so that each row of a
// window is a register of its own.
template <int Count, typename F>
__attribute__((always_inline)) inline void ForRows(F&& f) {
  const auto each = [&]<int... R>(std::integer_sequence<int, R...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, R>{}), ...);
  };
  each(std::make_integer_sequence<int, Count>{});
}

// A window of the two-window drawer holds sixteen pixels of each of Height rows in registers,
// split: the sixteen depths of a row in one register and their sixteen tags in another, so
// that a splat's test of a row is one compare and two masked moves, with one mask bit per
// pixel. The permutations between the split form and the buffer's pairs of chunks:
struct SplitPermutations {
  __m512i depths, tags;            // two chunks -> the split form
  __m512i lowChunk, highChunk;     // the split form -> each chunk
  __m512i rightDepths, rightTags;  // pixels 8..15, then a chunk's eight (one chunk further)
  __m512i leftDepths, leftTags;    // a chunk's eight, then pixels 0..7 (one chunk back)
};
alignas(64) constexpr int32_t EvenLanes[16] = {0,  2,  4,  6,  8,  10, 12, 14,
                                               16, 18, 20, 22, 24, 26, 28, 30};
alignas(64) constexpr int32_t OddLanes[16] = {1,  3,  5,  7,  9,  11, 13, 15,
                                              17, 19, 21, 23, 25, 27, 29, 31};
alignas(64) constexpr int32_t LowChunkLanes[16] = {0, 16, 1, 17, 2, 18, 3, 19,
                                                   4, 20, 5, 21, 6, 22, 7, 23};
alignas(64) constexpr int32_t HighChunkLanes[16] = {8,  24, 9,  25, 10, 26, 11, 27,
                                                    12, 28, 13, 29, 14, 30, 15, 31};
alignas(64) constexpr int32_t RightDepthLanes[16] = {8,  9,  10, 11, 12, 13, 14, 15,
                                                     16, 18, 20, 22, 24, 26, 28, 30};
alignas(64) constexpr int32_t RightTagLanes[16] = {8,  9,  10, 11, 12, 13, 14, 15,
                                                   17, 19, 21, 23, 25, 27, 29, 31};
alignas(64) constexpr int32_t LeftDepthLanes[16] = {0,  2,  4,  6,  8,  10, 12, 14,
                                                    16, 17, 18, 19, 20, 21, 22, 23};
alignas(64) constexpr int32_t LeftTagLanes[16] = {1,  3,  5,  7,  9,  11, 13, 15,
                                                  16, 17, 18, 19, 20, 21, 22, 23};

inline SplitPermutations LoadSplitPermutations() {
  return SplitPermutations{_mm512_load_si512(EvenLanes),       _mm512_load_si512(OddLanes),
                           _mm512_load_si512(LowChunkLanes),   _mm512_load_si512(HighChunkLanes),
                           _mm512_load_si512(RightDepthLanes), _mm512_load_si512(RightTagLanes),
                           _mm512_load_si512(LeftDepthLanes),  _mm512_load_si512(LeftTagLanes)};
}

constexpr int32_t WindowPixels = 2 * ChunkPixels;

// The pixels x <= column < x + 16 of the rows y .. y + Height - 1 (x a multiple of eight).
template <int Height>
struct Window {
  int32_t x = 0;
  int32_t y = 0;
  bool held = false;
  __m512 depth[Height] = {};
  __m512 tag[Height] = {};
};

// The buffer as the windows address it: row y, column x as floats.
struct WindowFrame {
  FramePixel* pixels;
  int32_t stride;
  float* At(int32_t x, int32_t y) const {
    return reinterpret_cast<float*>(pixels + static_cast<ptrdiff_t>(y) * stride + x);
  }
};

template <int Height, int R>
__attribute__((always_inline)) inline void LoadRow(Window<Height>& w, const SplitPermutations& p,
                                                   const float* at) {
  const __m512 low = _mm512_load_ps(at), high = _mm512_load_ps(at + 2 * ChunkPixels);
  w.depth[R] = _mm512_permutex2var_ps(low, p.depths, high);
  w.tag[R] = _mm512_permutex2var_ps(low, p.tags, high);
}

template <int Height, int R>
__attribute__((always_inline)) inline void StoreRow(const Window<Height>& w,
                                                    const SplitPermutations& p, float* at) {
  _mm512_store_ps(at, _mm512_permutex2var_ps(w.depth[R], p.lowChunk, w.tag[R]));
  _mm512_store_ps(at + 2 * ChunkPixels, _mm512_permutex2var_ps(w.depth[R], p.highChunk, w.tag[R]));
}

template <int Height>
__attribute__((always_inline)) inline void StoreWindow(Window<Height>& w,
                                                       const SplitPermutations& p,
                                                       const WindowFrame& f) {
  if (!w.held) return;
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    StoreRow<Height, r>(w, p, f.At(w.x, w.y + r));
  });
  w.held = false;
}

// Whether the window holds any pixel of the sixteen columns from x of Height rows from y.
template <int Height>
__attribute__((always_inline)) inline bool Overlaps(const Window<Height>& w, int32_t x,
                                                    int32_t y) {
  return w.held && x - w.x < WindowPixels && w.x - x < WindowPixels && y - w.y < Height &&
         w.y - y < Height;
}

// Whether the splat of the width at (x, y) lies in the window.
template <int Height>
__attribute__((always_inline)) inline bool Holds(const Window<Height>& w, int32_t x, int32_t y,
                                                 int32_t width) {
  return w.held && y == w.y &&
         static_cast<uint32_t>(x - w.x) <= static_cast<uint32_t>(WindowPixels - width);
}

// Moves w by one chunk along its rows or by one row where that brings the splat at (x, y) in,
// giving back only what it leaves; false when neither does. The other window gives back first
// what it holds of the new place, so that every pixel has one copy, in a window or in the
// buffer.
template <int Height>
__attribute__((always_inline)) inline bool ShiftWindow(Window<Height>& w, Window<Height>& other,
                                                       const SplitPermutations& p,
                                                       const WindowFrame& f, int32_t x, int32_t y,
                                                       int32_t width) {
  if (!w.held) return false;
  if (y == w.y) {
    const int32_t chunkX = x & ~(ChunkPixels - 1);
    if (chunkX == w.x + ChunkPixels) {
      if (Overlaps(other, chunkX, y)) StoreWindow(other, p, f);
      ForRows<Height>([&](auto r) __attribute__((always_inline)) {
        float* at = f.At(w.x, w.y + r);
        _mm512_store_ps(at, _mm512_permutex2var_ps(w.depth[r], p.lowChunk, w.tag[r]));
        const __m512 next = _mm512_load_ps(at + 4 * ChunkPixels);
        w.depth[r] = _mm512_permutex2var_ps(w.depth[r], p.rightDepths, next);
        w.tag[r] = _mm512_permutex2var_ps(w.tag[r], p.rightTags, next);
      });
      w.x = chunkX;
      return true;
    }
    const int32_t back = w.x - ChunkPixels;
    if (back >= 0 &&
        static_cast<uint32_t>(x - back) <= static_cast<uint32_t>(WindowPixels - width)) {
      if (Overlaps(other, back, y)) StoreWindow(other, p, f);
      ForRows<Height>([&](auto r) __attribute__((always_inline)) {
        float* at = f.At(w.x, w.y + r);
        _mm512_store_ps(at + 2 * ChunkPixels,
                        _mm512_permutex2var_ps(w.depth[r], p.highChunk, w.tag[r]));
        const __m512 before = _mm512_load_ps(at - 2 * ChunkPixels);
        w.depth[r] = _mm512_permutex2var_ps(before, p.leftDepths, w.depth[r]);
        w.tag[r] = _mm512_permutex2var_ps(before, p.leftTags, w.tag[r]);
      });
      w.x = back;
      return true;
    }
    return false;
  }
  if (static_cast<uint32_t>(x - w.x) > static_cast<uint32_t>(WindowPixels - width)) return false;
  if (y == w.y + 1) {
    if (Overlaps(other, w.x, y)) StoreWindow(other, p, f);
    StoreRow<Height, 0>(w, p, f.At(w.x, w.y));
    ForRows<Height - 1>([&](auto r) __attribute__((always_inline)) {
      w.depth[r] = w.depth[r + 1];
      w.tag[r] = w.tag[r + 1];
    });
    LoadRow<Height, Height - 1>(w, p, f.At(w.x, y + Height - 1));
    w.y = y;
    return true;
  }
  if (y == w.y - 1) {
    if (Overlaps(other, w.x, y)) StoreWindow(other, p, f);
    StoreRow<Height, Height - 1>(w, p, f.At(w.x, w.y + Height - 1));
    ForRows<Height - 1>([&](auto q) __attribute__((always_inline)) {
      constexpr int r = Height - 1 - q;
      w.depth[r] = w.depth[r - 1];
      w.tag[r] = w.tag[r - 1];
    });
    LoadRow<Height, 0>(w, p, f.At(w.x, y));
    w.y = y;
    return true;
  }
  return false;
}

// Gives w's pixels back and takes those of the chunks at (x, y) in.
template <int Height>
__attribute__((always_inline)) inline void PlaceWindow(Window<Height>& w, Window<Height>& other,
                                                       const SplitPermutations& p,
                                                       const WindowFrame& f, int32_t x, int32_t y) {
  StoreWindow(w, p, f);
  const int32_t chunkX = x & ~(ChunkPixels - 1);
  if (Overlaps(other, chunkX, y)) StoreWindow(other, p, f);
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    LoadRow<Height, r>(w, p, f.At(chunkX, y + r));
  });
  w.x = chunkX;
  w.y = y;
  w.held = true;
}

// The depth test of the splat of the width at column x of the window's rows.
template <int Height>
__attribute__((always_inline)) inline void TestWindow(Window<Height>& w, int32_t x, int32_t width,
                                                      __m512 depth, __m512 tag) {
  const __mmask16 lanes = static_cast<__mmask16>(((1u << width) - 1) << (x - w.x));
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    const __mmask16 nearer = _mm512_mask_cmp_ps_mask(lanes, depth, w.depth[r], _CMP_GT_OQ);
    w.depth[r] = _mm512_mask_mov_ps(w.depth[r], nearer, depth);
    w.tag[r] = _mm512_mask_mov_ps(w.tag[r], nearer, tag);
  });
}

// The windowed drawing with two windows, for splats of up to four rows: the voxels of a plane
// shaped like a ring come by rows, each row near both of the ring's ends, and a single window
// would be given back and loaded again at each jump from one end to the other. A window
// follows its splats a chunk along the row or a row up or down; where neither window can, the
// one used less recently makes room for the new place. The windows are chosen by name, never
// through a reference picked at run time, which would keep them in memory.
template <int Height>
void DrawAnchorsTwoWindows(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                           int32_t bandBottom, int32_t bandTop) {
  const RectangleSplat<Avx512Rows> clipped = RectangleSplat<Avx512Rows>::For(target);
  const int32_t width = target.splat.width;
  const WindowFrame f{target.frame, target.bufferWidth};
  // Local, and not aliased by the marks' byte stores, so that those do not make the compiler
  // read the target again after each of them.
  uint8_t* __restrict const marks = target.tiles.marks;
  const size_t columns = static_cast<size_t>(target.tiles.columns);
  const SplitPermutations p = LoadSplitPermutations();
  Window<Height> first, second;
  bool firstLast = false;  // whether the last splat fell in the first window
  for (int32_t i = 0; i < count; ++i) {
    const SplatAnchor& a = anchors[i];
    if (!(a.x >= 0 && (a.x & ~(ChunkPixels - 1)) + WindowPixels <= f.stride && a.y >= bandBottom &&
          a.y <= bandTop - Height)) {
      StoreWindow(first, p, f);
      StoreWindow(second, p, f);
      clipped(a, bandBottom, bandTop);
      continue;
    }
    // The tiles of the splat's corners (it is no larger than a tile), as MarkTiles marks them.
    {
      const uint32_t left = static_cast<uint32_t>(a.x) / TileWidth;
      const uint32_t right = static_cast<uint32_t>(a.x + width - 1) / TileWidth;
      uint8_t* __restrict low = marks + static_cast<uint32_t>(a.y) / TileRows * columns;
      uint8_t* __restrict high =
          marks + static_cast<uint32_t>(a.y + Height - 1) / TileRows * columns;
      low[left] = 1;
      low[right] = 1;
      high[left] = 1;
      high[right] = 1;
    }
    const __m512 depth = _mm512_castsi512_ps(_mm512_set1_epi32(static_cast<int32_t>(a.packed)));
    const __m512 tag = _mm512_castsi512_ps(_mm512_set1_epi32(static_cast<int32_t>(a.packed >> 32)));
    bool useFirst;
    if (Holds(first, a.x, a.y, width)) {
      useFirst = true;
    } else if (Holds(second, a.x, a.y, width)) {
      useFirst = false;
    } else if (firstLast) {
      if (ShiftWindow(first, second, p, f, a.x, a.y, width)) {
        useFirst = true;
      } else if (ShiftWindow(second, first, p, f, a.x, a.y, width)) {
        useFirst = false;
      } else {
        PlaceWindow(second, first, p, f, a.x, a.y);
        useFirst = false;
      }
    } else {
      if (ShiftWindow(second, first, p, f, a.x, a.y, width)) {
        useFirst = false;
      } else if (ShiftWindow(first, second, p, f, a.x, a.y, width)) {
        useFirst = true;
      } else {
        PlaceWindow(first, second, p, f, a.x, a.y);
        useFirst = true;
      }
    }
    if (useFirst) {
      TestWindow(first, a.x, width, depth, tag);
    } else {
      TestWindow(second, a.x, width, depth, tag);
    }
    firstLast = useFirst;
  }
  StoreWindow(first, p, f);
  StoreWindow(second, p, f);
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
