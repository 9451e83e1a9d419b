// The AVX-512 way of converting a row: sixteen pixels at a time, their colours gathered from
// the flat copy of the tables.
#include "render/conversion/conversion_rows.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <algorithm>

namespace {

// The shadeRef lanes of sixteen frame pixels held in two registers.
alignas(64) constexpr int32_t ShadeRefLanes[16] = {1,  3,  5,  7,  9,  11, 13, 15,
                                                   17, 19, 21, 23, 25, 27, 29, 31};
// Within each 128-bit lane, the blue, green and red bytes of its four colours first.
alignas(64) constexpr uint8_t ColourBytes[64] = {
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128};
// Then the twelve words of those bytes together.
alignas(64) constexpr int32_t ColourWords[16] = {0,  1,  2,  4,  5, 6, 8, 9,
                                                 10, 12, 13, 14, 0, 0, 0, 0};

#define QUORB_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

struct Constants {
  // lowThreeBytes: a tag's normal index, a colour's blue, green and red.
  __m512i refLanes, colourBytes, colourWords, lowThreeBytes, startsLow, startsHigh;
};

QUORB_AVX512 inline Constants Load(const ConversionTables& tables) {
  return Constants{_mm512_load_si512(ShadeRefLanes),     _mm512_load_si512(ColourBytes),
                   _mm512_load_si512(ColourWords),       _mm512_set1_epi32(0xFFFFFF),
                   _mm512_loadu_si512(tables.flatStart), _mm512_loadu_si512(tables.flatStart + 16)};
}

// The colours of sixteen pixels whose two halves are low and high (lanes outside active are
// 0 and read nothing).
QUORB_AVX512 inline __m512i Colours(const Constants& c, __m512i low, __m512i high, __mmask16 active,
                                    const int32_t* flat) {
  const __m512i refs = _mm512_permutex2var_epi32(low, c.refLanes, high);
  const __m512i starts = _mm512_permutex2var_epi32(
      c.startsLow, _mm512_maskz_srli_epi32(0xFFFF, refs, 24), c.startsHigh);
  const __m512i at = _mm512_add_epi32(starts, _mm512_and_si512(refs, c.lowThreeBytes));
  return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), active, at, flat, 4);
}

// The sixteen colours as 48 bytes of blue, green, red.
QUORB_AVX512 inline __m512i PictureBytes(const Constants& c, __m512i colours) {
  // The zeroing forms throughout: the plain ones start from an undefined register, which the
  // compiler takes for an uninitialised value.
  return _mm512_maskz_permutexvar_epi32(0xFFFF, c.colourWords,
                                        _mm512_shuffle_epi8(colours, c.colourBytes));
}

// The colours of the lanes in shown into the window at window; *changed set to 1 when any of
// them differs from the pixel it overwrites (the tile's other lanes are read only when shown).
// A tile marked by one of its rows already needs no look at the pixels of the others.
QUORB_AVX512 inline void StoreWindow(const Constants& c, __m512i colours, uint32_t* window,
                                     __mmask16 shown, uint8_t* changed) {
  const __m512i pixels = _mm512_and_si512(colours, c.lowThreeBytes);
  if (changed && !*changed) {
    const __m512i before = _mm512_maskz_loadu_epi32(shown, window);
    if (_mm512_mask_cmpneq_epi32_mask(shown, before, pixels)) *changed = 1;
  }
  if (shown == 0xFFFF) {
    _mm512_storeu_si512(window, pixels);
  } else {
    _mm512_mask_storeu_epi32(window, shown, pixels);
  }
}

// The tile mark of pixel x, or null when none are kept.
inline uint8_t* MarkOf(uint8_t* changed, int32_t x) { return changed ? changed + x / 16 : nullptr; }

// The first count pixels into the window alone.
QUORB_AVX512 void ConvertWindowOnly(const Constants& c, const FramePixel* source, int32_t count,
                                    uint32_t* window, const int32_t* flat, uint8_t* changed) {
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m512i colours = Colours(c, _mm512_loadu_si512(source + x),
                                    _mm512_loadu_si512(source + x + 8), 0xFFFF, flat);
    StoreWindow(c, colours, window + x, 0xFFFF, MarkOf(changed, x));
  }
  const int32_t rest = count - x;
  if (rest <= 0) return;
  const __mmask16 active = static_cast<__mmask16>((1u << rest) - 1);
  const __m512i low = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(active), source + x);
  const __m512i high = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(active >> 8), source + x + 8);
  StoreWindow(c, Colours(c, low, high, active, flat), window + x, active, MarkOf(changed, x));
}

QUORB_AVX512 void ConvertRowAvx512(const FramePixel* source, int32_t count, uint8_t* picture,
                                   uint32_t* window, int32_t windowCount,
                                   const ConversionTables& tables, uint8_t* changed) {
  const Constants c = Load(tables);
  const int32_t* flat = tables.flat;
  if (!picture) {
    ConvertWindowOnly(c, source, windowCount, window, flat, changed);
    return;
  }
  int32_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m512i colours = Colours(c, _mm512_loadu_si512(source + x),
                                    _mm512_loadu_si512(source + x + 8), 0xFFFF, flat);
    _mm512_mask_storeu_epi32(picture + 3 * x, 0x0FFF, PictureBytes(c, colours));
    const int32_t shown = windowCount - x;
    if (shown > 0) {
      StoreWindow(c, colours, window + x,
                  shown >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << shown) - 1),
                  MarkOf(changed, x));
    }
  }
  const int32_t rest = count - x;
  if (rest <= 0) return;
  const __mmask16 active = static_cast<__mmask16>((1u << rest) - 1);
  const __m512i low = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(active), source + x);
  const __m512i high = _mm512_maskz_loadu_epi64(static_cast<__mmask8>(active >> 8), source + x + 8);
  const __m512i colours = Colours(c, low, high, active, flat);
  _mm512_mask_storeu_epi8(picture + 3 * x, (uint64_t{1} << (3 * rest)) - 1,
                          PictureBytes(c, colours));
  const int32_t shown = std::min(windowCount - x, rest);
  if (shown > 0) {
    StoreWindow(c, colours, window + x, static_cast<__mmask16>((1u << shown) - 1),
                MarkOf(changed, x));
  }
}

}  // namespace

RowConverter Avx512RowConverter() { return UseAvx512() ? ConvertRowAvx512 : nullptr; }

#else

RowConverter Avx512RowConverter() { return nullptr; }

#endif
