// The AVX2 way of drawing splats: a chunk is four pixels (one register), each depth-tested with
// one compare and one blend; small splats are drawn in windows held in registers.
#include "render/projection/splat_drawers.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// What the drawing loops include comes first, compiled as for every machine: only the loops
// and the row test are compiled for AVX2, and nothing of them is shared with other units.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "render/projection/splat_drawing.h"

namespace {

// Four pixels are eight float lanes, the depth in the even ones. A chunk is the four pixels at
// a multiple of four in a row: rows start on 64-byte boundaries, so a chunk never leaves its
// row, and a load of a chunk that the voxel before stored whole is served from that store.
constexpr int32_t ChunkPixels = 4;

// A depth that no comparison finds nearer: the lanes of pixels outside a splat hold it, so
// that a chunk's test needs no mask of its own.
inline __m256 NotANumber() { return _mm256_set1_ps(std::numeric_limits<float>::quiet_NaN()); }

// The splat's pixels from first to end - 1 of a chunk (first < end, both within 0 .. 4) hold
// the splat, the others not a number.
inline __m256 ChunkSplat(__m256 splat, int32_t first, int32_t end) {
  const __m256i pixel = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(pixel, _mm256_set1_epi32(first - 1)),
                                          _mm256_cmpgt_epi32(_mm256_set1_epi32(end), pixel));
  return _mm256_blendv_ps(NotANumber(), splat, _mm256_castsi256_ps(inside));
}

// Depth-tests the chunk against the splat and stores the whole chunk again.
inline void TestChunk(FramePixel* chunk, __m256 splat) {
  float* at = reinterpret_cast<float*>(chunk);
  const __m256 old = _mm256_load_ps(at);
  // A pixel's shadeRef lane follows its depth lane.
  const __m256 nearer = _mm256_moveldup_ps(_mm256_cmp_ps(splat, old, _CMP_GT_OQ));
  _mm256_store_ps(at, _mm256_blendv_ps(old, splat, nearer));
}

struct Avx2Rows {
  int32_t stride;

  void Draw(FramePixel* row, int32_t left, int32_t width, int32_t rows, uint64_t packed) const {
    const __m256 splat = _mm256_castsi256_ps(_mm256_set1_epi64x(static_cast<long long>(packed)));
    FramePixel* first = row + (left & ~(ChunkPixels - 1));
    const int32_t offset = left & (ChunkPixels - 1);
    const int32_t end = offset + width;
    const int32_t chunks = (end + ChunkPixels - 1) / ChunkPixels;
    if (chunks == 1) {
      const __m256 only = ChunkSplat(splat, offset, end);
      for (int32_t y = 0; y < rows; ++y, first += stride) TestChunk(first, only);
      return;
    }
    // The first and the last chunk in part, the ones between whole.
    const __m256 firstSplat = ChunkSplat(splat, offset, ChunkPixels);
    const __m256 lastSplat = ChunkSplat(splat, 0, end - (chunks - 1) * ChunkPixels);
    for (int32_t y = 0; y < rows; ++y, first += stride) {
      TestChunk(first, firstSplat);
      for (int32_t c = 1; c < chunks - 1; ++c) TestChunk(first + c * ChunkPixels, splat);
      TestChunk(first + (chunks - 1) * ChunkPixels, lastSplat);
    }
  }
};

// Splats of Height rows and at most MaxWindowWidth columns. Neighbouring voxels of a row of
// voxels share chunks, so that each depth test would wait for the store of the one before:
// instead the two chunks of each row that the last splat touched stay in registers, as a
// window, while the next splats fall in them too, and go back to the buffer only when a splat
// falls elsewhere. A splat cut at the band's or the buffer's edge is drawn through the buffer,
// after the window went back.
//
// A window holds its eight pixels of a row split: their depths in one register and their tags
// in another, so that a splat's test of a row is one compare and two blends. Taken from the
// buffer's two chunks a and b in place (no lane crosses a 128-bit half), the split order of
// the pixels is 0 1 4 5 | 2 3 6 7.
constexpr int32_t WindowPixels = 2 * ChunkPixels;
constexpr int32_t MaxWindowWidth = WindowPixels - ChunkPixels + 1;

inline __m256 SplitDepths(__m256 a, __m256 b) { return _mm256_shuffle_ps(a, b, 0x88); }
inline __m256 SplitTags(__m256 a, __m256 b) { return _mm256_shuffle_ps(a, b, 0xDD); }
inline __m256 LowChunk(__m256 depths, __m256 tags) { return _mm256_unpacklo_ps(depths, tags); }
inline __m256 HighChunk(__m256 depths, __m256 tags) { return _mm256_unpackhi_ps(depths, tags); }

// Calls f(std::integral_constant<int, r>) for r = 0 .. Count - 1, so that each row of a
// window is a register of its own.
template <int Count, typename F>
__attribute__((always_inline)) inline void ForRows(F&& f) {
  const auto each = [&]<int... R>(std::integer_sequence<int, R...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, R>{}), ...);
  };
  each(std::make_integer_sequence<int, Count>{});
}

// The pixels x <= column < x + 8 of the rows y .. y + Height - 1 (x a multiple of four).
template <int Height>
struct Window {
  int32_t x = 0;
  int32_t y = 0;
  bool held = false;
  __m256 depth[Height] = {};
  __m256 tag[Height] = {};
};

// The buffer as the windows address it: row y, column x as floats.
struct WindowFrame {
  FramePixel* pixels;
  int32_t stride;
  float* At(int32_t x, int32_t y) const {
    return reinterpret_cast<float*>(pixels + static_cast<ptrdiff_t>(y) * stride + x);
  }
};

template <int Height, int r>
__attribute__((always_inline)) inline void LoadRow(Window<Height>& w, const float* at) {
  const __m256 a = _mm256_load_ps(at), b = _mm256_load_ps(at + 2 * ChunkPixels);
  w.depth[r] = SplitDepths(a, b);
  w.tag[r] = SplitTags(a, b);
}

template <int Height, int r>
__attribute__((always_inline)) inline void StoreRow(const Window<Height>& w, float* at) {
  _mm256_store_ps(at, LowChunk(w.depth[r], w.tag[r]));
  _mm256_store_ps(at + 2 * ChunkPixels, HighChunk(w.depth[r], w.tag[r]));
}

template <int Height>
__attribute__((always_inline)) inline void StoreWindow(Window<Height>& w, const WindowFrame& f) {
  if (!w.held) return;
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    StoreRow<Height, r>(w, f.At(w.x, w.y + r));
  });
  w.held = false;
}

// Whether the splat of the width at (x, y) lies in the window.
template <int Height>
__attribute__((always_inline)) inline bool Holds(const Window<Height>& w, int32_t x, int32_t y,
                                                 int32_t width) {
  return w.held && y == w.y &&
         static_cast<uint32_t>(x - w.x) <= static_cast<uint32_t>(WindowPixels - width);
}

// Moves w by one chunk along its rows or by one row where that brings the splat at (x, y) in,
// giving back only what it leaves; false when neither does.
template <int Height>
__attribute__((always_inline)) inline bool ShiftWindow(Window<Height>& w, const WindowFrame& f,
                                                       int32_t x, int32_t y, int32_t width) {
  if (!w.held) return false;
  if (y == w.y) {
    const int32_t chunkX = x & ~(ChunkPixels - 1);
    if (chunkX == w.x + ChunkPixels) {
      ForRows<Height>([&](auto r) __attribute__((always_inline)) {
        float* at = f.At(w.x, w.y + r);
        _mm256_store_ps(at, LowChunk(w.depth[r], w.tag[r]));
        const __m256 kept = HighChunk(w.depth[r], w.tag[r]);
        const __m256 next = _mm256_load_ps(at + 4 * ChunkPixels);
        w.depth[r] = SplitDepths(kept, next);
        w.tag[r] = SplitTags(kept, next);
      });
      w.x = chunkX;
      return true;
    }
    const int32_t back = w.x - ChunkPixels;
    if (back >= 0 &&
        static_cast<uint32_t>(x - back) <= static_cast<uint32_t>(WindowPixels - width)) {
      ForRows<Height>([&](auto r) __attribute__((always_inline)) {
        float* at = f.At(w.x, w.y + r);
        _mm256_store_ps(at + 2 * ChunkPixels, HighChunk(w.depth[r], w.tag[r]));
        const __m256 kept = LowChunk(w.depth[r], w.tag[r]);
        const __m256 before = _mm256_load_ps(at - 2 * ChunkPixels);
        w.depth[r] = SplitDepths(before, kept);
        w.tag[r] = SplitTags(before, kept);
      });
      w.x = back;
      return true;
    }
    return false;
  }
  if (static_cast<uint32_t>(x - w.x) > static_cast<uint32_t>(WindowPixels - width)) return false;
  if (y == w.y + 1) {
    StoreRow<Height, 0>(w, f.At(w.x, w.y));
    ForRows<Height - 1>([&](auto r) __attribute__((always_inline)) {
      w.depth[r] = w.depth[r + 1];
      w.tag[r] = w.tag[r + 1];
    });
    LoadRow<Height, Height - 1>(w, f.At(w.x, y + Height - 1));
    w.y = y;
    return true;
  }
  if (y == w.y - 1) {
    StoreRow<Height, Height - 1>(w, f.At(w.x, w.y + Height - 1));
    ForRows<Height - 1>([&](auto q) __attribute__((always_inline)) {
      constexpr int r = Height - 1 - q;
      w.depth[r] = w.depth[r - 1];
      w.tag[r] = w.tag[r - 1];
    });
    LoadRow<Height, 0>(w, f.At(w.x, y));
    w.y = y;
    return true;
  }
  return false;
}

// Gives w's pixels back and takes those of the chunks at (x, y) in.
template <int Height>
__attribute__((always_inline)) inline void PlaceWindow(Window<Height>& w, const WindowFrame& f,
                                                       int32_t x, int32_t y) {
  StoreWindow(w, f);
  const int32_t chunkX = x & ~(ChunkPixels - 1);
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    LoadRow<Height, r>(w, f.At(chunkX, y + r));
  });
  w.x = chunkX;
  w.y = y;
  w.held = true;
}

// The depth test of a splat over the window's rows: depth holds not a number outside the
// splat's columns.
template <int Height>
__attribute__((always_inline)) inline void TestWindow(Window<Height>& w, __m256 depth, __m256 tag) {
  ForRows<Height>([&](auto r) __attribute__((always_inline)) {
    const __m256 nearer = _mm256_cmp_ps(depth, w.depth[r], _CMP_GT_OQ);
    w.depth[r] = _mm256_blendv_ps(w.depth[r], depth, nearer);
    w.tag[r] = _mm256_blendv_ps(w.tag[r], tag, nearer);
  });
}

// The windowed drawing. One window draws the planes at zoom 1 to 4 faster than two that would
// keep both ends of a ring-shaped plane's rows: the second window's rows take registers that
// AVX2, with eight-pixel windows, cannot spare.
template <int Height>
void DrawAnchorsWindowed(const SplatTarget& target, const SplatAnchor* anchors, int32_t count,
                         int32_t bandBottom, int32_t bandTop) {
  const RectangleSplat<Avx2Rows> clipped = RectangleSplat<Avx2Rows>::For(target);
  const int32_t width = target.splat.width;
  const WindowFrame f{target.frame, target.bufferWidth};
  // Local, and not aliased by the marks' byte stores, so that those do not make the compiler
  // read the target again after each of them.
  uint8_t* __restrict const marks = target.tiles.marks;
  const size_t columns = static_cast<size_t>(target.tiles.columns);
  // The depth lanes of a splat at each column of a window: all ones inside it.
  __m256 inside[WindowPixels - 1];
  {
    const __m256i pixel = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    for (int32_t at = 0; at <= WindowPixels - width; ++at) {
      inside[at] = _mm256_castsi256_ps(
          _mm256_and_si256(_mm256_cmpgt_epi32(pixel, _mm256_set1_epi32(at - 1)),
                           _mm256_cmpgt_epi32(_mm256_set1_epi32(at + width), pixel)));
    }
  }
  const __m256 notANumber = NotANumber();
  Window<Height> window;
  for (int32_t i = 0; i < count; ++i) {
    const SplatAnchor& a = anchors[i];
    if (!(a.x >= 0 && (a.x & ~(ChunkPixels - 1)) + WindowPixels <= f.stride &&
          a.y >= bandBottom && a.y <= bandTop - Height)) {
      StoreWindow(window, f);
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
    if (!Holds(window, a.x, a.y, width) && !ShiftWindow(window, f, a.x, a.y, width)) {
      PlaceWindow(window, f, a.x, a.y);
    }
    const __m256 depth = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int32_t>(a.packed)));
    const __m256 tag = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int32_t>(a.packed >> 32)));
    TestWindow(window, _mm256_blendv_ps(notANumber, depth, inside[a.x - window.x]), tag);
  }
  StoreWindow(window, f);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

AnchorDrawer Avx2AnchorDrawer(const SplatSize& splat) {
  if (!UseAvx2() || splat.onePixel || splat.width < 2) return nullptr;
  if (splat.width <= MaxWindowWidth) {
    switch (splat.height) {
      case 2:
        return DrawAnchorsWindowed<2>;
      case 3:
        return DrawAnchorsWindowed<3>;
      case 4:
        return DrawAnchorsWindowed<4>;
      case 5:
        return DrawAnchorsWindowed<5>;
      case 6:
        return DrawAnchorsWindowed<6>;
      default:
        break;
    }
  }
  return DrawAnchors<RectangleSplat<Avx2Rows>>;
}

#else

AnchorDrawer Avx2AnchorDrawer(const SplatSize&) { return nullptr; }

#endif
