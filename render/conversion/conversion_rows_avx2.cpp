// The AVX2 way of converting a row: eight pixels at a time, their colours gathered from the
// flat copy of the tables.
#include <cstring>

#include "render/conversion/conversion_rows.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <algorithm>

namespace {

#define QUORB_AVX2 __attribute__((target("avx2")))

// Within each 128-bit lane, the blue, green and red bytes of its four colours first.
alignas(32) constexpr uint8_t ColourBytes[32] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128,
                                                 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128};
// Then the six words of those bytes together.
alignas(32) constexpr int32_t ColourWords[8] = {0, 1, 2, 4, 5, 6, 3, 7};

struct Constants {
  // lowThreeBytes: a tag's normal index, a colour's blue, green and red.
  __m256i colourBytes, colourWords, lowThreeBytes, lanes;
  // The first entry of each of the 32 tables, eight to a register.
  __m256i starts[4];
};

QUORB_AVX2 inline Constants Load(const ConversionTables& tables) {
  const auto* starts = reinterpret_cast<const __m256i*>(tables.flatStart);
  return Constants{_mm256_load_si256(reinterpret_cast<const __m256i*>(ColourBytes)),
                   _mm256_load_si256(reinterpret_cast<const __m256i*>(ColourWords)),
                   _mm256_set1_epi32(0xFFFFFF),
                   _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                   {_mm256_loadu_si256(starts), _mm256_loadu_si256(starts + 1),
                    _mm256_loadu_si256(starts + 2), _mm256_loadu_si256(starts + 3)}};
}

// The colours of the eight pixels at source (lanes outside active, a mask of whole lanes, are
// 0 and read nothing).
QUORB_AVX2 inline __m256i Colours(const Constants& c, __m256 low, __m256 high, __m256i active,
                                  const int32_t* flat) {
  // The shadeRef lanes: pixels 0, 1, 4, 5 | 2, 3, 6, 7, then in order.
  const __m256i refs = _mm256_permute4x64_epi64(
      _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))),
      _MM_SHUFFLE(3, 1, 2, 0));
  // The start of each ref's table: the low three bits of its id pick the lane, the next two
  // the register, through the sign bit that the blends read.
  const __m256i ids = _mm256_srli_epi32(refs, 24);
  const __m256 third = _mm256_castsi256_ps(_mm256_slli_epi32(ids, 28));
  const __m256 fourth = _mm256_castsi256_ps(_mm256_slli_epi32(ids, 27));
  const __m256 first16 =
      _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(c.starts[0], ids)),
                       _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(c.starts[1], ids)), third);
  const __m256 second16 =
      _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(c.starts[2], ids)),
                       _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(c.starts[3], ids)), third);
  const __m256i starts = _mm256_castps_si256(_mm256_blendv_ps(first16, second16, fourth));
  const __m256i at = _mm256_add_epi32(starts, _mm256_and_si256(refs, c.lowThreeBytes));
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), flat, at, active, 4);
}

// The eight colours as 24 bytes of blue, green, red, then 8 bytes of zeros.
QUORB_AVX2 inline __m256i PictureBytes(const Constants& c, __m256i colours) {
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colours, c.colourBytes), c.colourWords);
}

// The colours of pixels x .. x + shown - 1 (shown < 8: the first ones) into the window; unless
// changed is null, changed[x / 16] set to 1 when any of them differs from the pixel it
// overwrites.
QUORB_AVX2 inline void StoreWindow(const Constants& c, __m256i colours, uint32_t* window, int32_t x,
                                   int32_t shown, uint8_t* changed) {
  if (shown <= 0) return;
  auto* at = reinterpret_cast<__m256i*>(window + x);
  if (shown >= 8) {
    const __m256i pixels = _mm256_and_si256(colours, c.lowThreeBytes);
    if (changed) {
      const __m256i differ = _mm256_xor_si256(_mm256_loadu_si256(at), pixels);
      if (!_mm256_testz_si256(differ, differ)) changed[x / 16] = 1;
    }
    _mm256_storeu_si256(at, pixels);
    return;
  }
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(shown), c.lanes);
  // The lanes not shown are 0 in both, as the masked load leaves them.
  const __m256i pixels = _mm256_and_si256(_mm256_and_si256(colours, c.lowThreeBytes), lanes);
  if (changed) {
    const __m256i differ =
        _mm256_xor_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(at), lanes), pixels);
    if (!_mm256_testz_si256(differ, differ)) changed[x / 16] = 1;
  }
  _mm256_maskstore_epi32(reinterpret_cast<int*>(at), lanes, pixels);
}

// The colours of the last 1 <= rest < 8 pixels of a row, read without touching the memory
// beyond them.
QUORB_AVX2 inline __m256i TailColours(const Constants& c, const FramePixel* source, int32_t rest,
                                      const int32_t* flat) {
  // Pixel p is the two float lanes 2p and 2p + 1.
  const __m256i pixelLanes = _mm256_srli_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), 1);
  const float* at = reinterpret_cast<const float*>(source);
  const __m256 low =
      _mm256_maskload_ps(at, _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), pixelLanes));
  const __m256 high = _mm256_maskload_ps(
      at + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(rest - 4), pixelLanes));
  return Colours(c, low, high, _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), c.lanes), flat);
}

// The first count pixels into the window alone.
QUORB_AVX2 void ConvertWindowOnly(const Constants& c, const FramePixel* source, int32_t count,
                                  uint32_t* window, const int32_t* flat, uint8_t* changed) {
  const __m256i all = _mm256_set1_epi32(-1);
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const float* at = reinterpret_cast<const float*>(source + x);
    StoreWindow(c, Colours(c, _mm256_loadu_ps(at), _mm256_loadu_ps(at + 8), all, flat), window, x,
                8, changed);
  }
  const int32_t rest = count - x;
  if (rest <= 0) return;
  StoreWindow(c, TailColours(c, source + x, rest, flat), window, x, rest, changed);
}

QUORB_AVX2 void ConvertRowAvx2(const FramePixel* source, int32_t count, uint8_t* picture,
                               uint32_t* window, int32_t windowCount,
                               const ConversionTables& tables, uint8_t* changed) {
  const Constants c = Load(tables);
  const int32_t* flat = tables.flat;
  if (!picture) {
    ConvertWindowOnly(c, source, windowCount, window, flat, changed);
    return;
  }
  const __m256i all = _mm256_set1_epi32(-1);
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const float* at = reinterpret_cast<const float*>(source + x);
    const __m256i colours = Colours(c, _mm256_loadu_ps(at), _mm256_loadu_ps(at + 8), all, flat);
    const __m256i bytes = PictureBytes(c, colours);
    if (x + 11 <= count) {
      // The eight bytes beyond the 24 lie within the row, and the next pixels overwrite them.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(picture + 3 * x), bytes);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(picture + 3 * x), _mm256_castsi256_si128(bytes));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(picture + 3 * x + 16),
                       _mm256_extracti128_si256(bytes, 1));
    }
    StoreWindow(c, colours, window, x, windowCount - x, changed);
  }
  const int32_t rest = count - x;
  if (rest <= 0) return;
  const __m256i colours = TailColours(c, source + x, rest, flat);
  alignas(32) uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), PictureBytes(c, colours));
  std::memcpy(picture + 3 * x, bytes, 3 * static_cast<size_t>(rest));
  StoreWindow(c, colours, window, x, std::min(windowCount - x, rest), changed);
}

}  // namespace

RowConverter Avx2RowConverter() { return UseAvx2() ? ConvertRowAvx2 : nullptr; }

#else

RowConverter Avx2RowConverter() { return nullptr; }

#endif
