// The AVX-512 way of computing shade entries: sixteen normal indices at a time, with the same
// single- and double-precision operations in the same order as ShadeEntry, so that every
// entry is the same bit for bit.
#include "render/shading/shading_rows.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {

// The zeroing forms of the intrinsics throughout: the plain ones start from an undefined
// register, which the compiler takes for an uninitialised value.
#define QUORB_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

// channel x intensity rounded with halves to even within 0..255 (ScaleChannel).
QUORB_AVX512 inline __m512i ScaledChannel(int32_t channel, __m512 intensity) {
  const __m512 scaled = _mm512_mul_ps(_mm512_set1_ps(static_cast<float>(channel)), intensity);
  // Both comparisons are ordered, so a lane that is not a number fails them and ends as 0, like a
  // negative one.
  const __mmask16 full = _mm512_cmp_ps_mask(scaled, _mm512_set1_ps(255.0f), _CMP_GE_OQ);
  const __mmask16 positive = _mm512_cmp_ps_mask(scaled, _mm512_setzero_ps(), _CMP_GT_OQ);
  // Lanes too large for an int32 convert to INT32_MIN here; they are also in full, so the next
  // step overwrites them with 255.
  const __m512i rounded = _mm512_maskz_cvtps_epi32(positive, scaled);
  return _mm512_mask_mov_epi32(rounded, full, _mm512_set1_epi32(255));
}

// A 512-bit register holds sixteen floats but only eight doubles, so the double-precision steps
// work on halves that Joined puts together again.
QUORB_AVX512 inline __m256 LowHalf(__m512 v) { return _mm512_maskz_extractf32x8_ps(0xFF, v, 0); }
QUORB_AVX512 inline __m256 HighHalf(__m512 v) { return _mm512_maskz_extractf32x8_ps(0xFF, v, 1); }
QUORB_AVX512 inline __m512 Joined(__m256 low, __m256 high) {
  return _mm512_maskz_insertf32x8(
      0xFFFF, _mm512_maskz_insertf32x8(0xFFFF, _mm512_setzero_ps(), low, 0), high, 1);
}

// dot + 0.6 r^4 in double, rounded to float, for the eight lanes of the halves.
QUORB_AVX512 inline __m256 Highlighted(__m256 dot, __m256 reflected) {
  const __m512d r = _mm512_maskz_cvtps_pd(0xFF, reflected);
  const __m512d r2 = _mm512_mul_pd(r, r);
  // The sum stays in double and is rounded to float once, at the return, as the cast in ShadeEntry
  // does; rounding earlier could change the last bit.
  const __m512d added = _mm512_add_pd(_mm512_maskz_cvtps_pd(0xFF, dot),
                                      _mm512_mul_pd(_mm512_set1_pd(0.6), _mm512_mul_pd(r2, r2)));
  return _mm512_maskz_cvtpd_ps(0xFF, added);
}

// Works out the dark, lit and highlighted results for all sixteen lanes without branching on the
// data, then picks per lane with masks in the order of ShadeEntry's tests.
QUORB_AVX512 void ComputeShadeRangeAvx512(const ShadeInputs& inputs,
                                          const DirectionColumns& directions, int32_t first,
                                          int32_t end, ShadeTable* table) {
  const ShadeRotation& r = inputs.rotation;
  const __m512 cx = _mm512_set1_ps(r.cx), sx = _mm512_set1_ps(r.sx);
  const __m512 cy = _mm512_set1_ps(r.cy), sy = _mm512_set1_ps(r.sy);
  const __m512 cz = _mm512_set1_ps(r.cz), sz = _mm512_set1_ps(r.sz);
  const __m512 lx = _mm512_set1_ps(inputs.light.x), ly = _mm512_set1_ps(inputs.light.y);
  const __m512 lz = _mm512_set1_ps(inputs.light.z);
  const __m512 brightness = _mm512_set1_ps(inputs.brightness);
  const __m512 zero = _mm512_setzero_ps();
  const int32_t red = (inputs.colour >> 16) & 0xFF;
  const int32_t green = (inputs.colour >> 8) & 0xFF;
  const int32_t blue = inputs.colour & 0xFF;
  for (int32_t i = first; i < end; i += 16) {
    // The last vector may be partial: with 5 indices left the mask is (1 << 5) - 1 = 31, lanes 0
    // to 4. Testing for 16 first also keeps the shift below the width of the type.
    const __mmask16 lanes =
        end - i >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (end - i)) - 1);
    // Lanes outside the mask are not read from memory and become zero. Their highlight later
    // divides zero by zero, but the masked store drops whatever they hold.
    const __m512 dx = _mm512_maskz_loadu_ps(lanes, directions.x + i);
    const __m512 dy = _mm512_maskz_loadu_ps(lanes, directions.y + i);
    const __m512 dz = _mm512_maskz_loadu_ps(lanes, directions.z + i);
    // RotateDirection.
    const __m512 y1 = _mm512_sub_ps(_mm512_mul_ps(dy, cx), _mm512_mul_ps(dz, sx));
    // Keep products and sums as separate operations: a fused multiply-add rounds once where
    // RotateDirection rounds twice, and the last bit could differ.
    const __m512 z1 = _mm512_add_ps(_mm512_mul_ps(dy, sx), _mm512_mul_ps(dz, cx));
    const __m512 x2 = _mm512_add_ps(_mm512_mul_ps(dx, cy), _mm512_mul_ps(z1, sy));
    const __m512 nz = _mm512_sub_ps(_mm512_mul_ps(z1, cy), _mm512_mul_ps(dx, sy));
    const __m512 nx = _mm512_sub_ps(_mm512_mul_ps(x2, cz), _mm512_mul_ps(y1, sz));
    const __m512 ny = _mm512_add_ps(_mm512_mul_ps(x2, sz), _mm512_mul_ps(y1, cz));
    // ShadeEntry: facing away where n.z <= 0 (not where it is not a number).
    const __mmask16 away = _mm512_cmp_ps_mask(nz, zero, _CMP_LE_OQ);
    const __m512 planar = _mm512_add_ps(_mm512_mul_ps(nx, lx), _mm512_mul_ps(ny, ly));
    // Planar comes first because float addition depends on its grouping, and ShadeEntry adds the z
    // term last.
    __m512 dot = _mm512_add_ps(planar, _mm512_mul_ps(nz, lz));
    // Has to be taken before the highlight changes dot: a lane at -0.1 that gained 0.25 would
    // otherwise pass for lit.
    const __mmask16 dark = _mm512_cmp_ps_mask(dot, zero, _CMP_LT_OQ);
    // The dark ramp: 14 + round(12 dot), 0 below -14.5.
    const __m512 ramp = _mm512_mul_ps(_mm512_set1_ps(12.0f), dot);
    const __mmask16 black = _mm512_cmp_ps_mask(ramp, _mm512_set1_ps(-14.5f), _CMP_LT_OQ);
    // Computed for every lane but used just where dark is set. There dot -0.5 gives 14 - 6 = 8,
    // while dot -2 gives a ramp of -24, is black and becomes 0. The cast trims the complement,
    // which is an int, back to sixteen bits.
    const __m512i darkEntry =
        _mm512_maskz_add_epi32(static_cast<__mmask16>(~black), _mm512_set1_epi32(14),
                               _mm512_maskz_cvtps_epi32(0xFFFF, ramp));
    if (inputs.highlight) {
      const __m512 numerator = _mm512_add_ps(
          _mm512_mul_ps(_mm512_mul_ps(_mm512_set1_ps(2.0f), nz), planar),
          _mm512_mul_ps(_mm512_sub_ps(_mm512_sub_ps(_mm512_mul_ps(nz, nz), _mm512_mul_ps(nx, nx)),
                                      _mm512_mul_ps(ny, ny)),
                        lz));
      // The squared length of the turned direction: dividing by it keeps reflected a cosine even
      // when n is not exactly of length one.
      const __m512 length = _mm512_add_ps(
          _mm512_add_ps(_mm512_mul_ps(nx, nx), _mm512_mul_ps(ny, ny)), _mm512_mul_ps(nz, nz));
      const __m512 reflected = _mm512_div_ps(numerator, length);
      // reflected > 1e-6 as a double comparison, as the plain way makes it.
      const __mmask8 lowShines = _mm512_cmp_pd_mask(_mm512_maskz_cvtps_pd(0xFF, LowHalf(reflected)),
                                                    _mm512_set1_pd(1e-6), _CMP_GT_OQ);
      const __mmask8 highShines = _mm512_cmp_pd_mask(
          _mm512_maskz_cvtps_pd(0xFF, HighHalf(reflected)), _mm512_set1_pd(1e-6), _CMP_GT_OQ);
      const __m512 added = Joined(Highlighted(LowHalf(dot), LowHalf(reflected)),
                                  Highlighted(HighHalf(dot), HighHalf(reflected)));
      // The low half supplies bits 0 to 7 and the high half bits 8 to 15: 0x01 and 0x80 join to
      // 0x8001, lanes 0 and 15. The other lanes keep their plain dot.
      dot = _mm512_mask_mov_ps(dot, static_cast<__mmask16>(lowShines | highShines << 8), added);
    }
    const __m512 intensity = _mm512_mul_ps(dot, brightness);
    // The channels stay within 0..255, so the sums never carry into a neighbour: colour 0x102030
    // at intensity 2 gives 0x204060.
    const __m512i litEntry = _mm512_add_epi32(
        _mm512_add_epi32(
            _mm512_mullo_epi32(ScaledChannel(red, intensity), _mm512_set1_epi32(65536)),
            _mm512_mullo_epi32(ScaledChannel(green, intensity), _mm512_set1_epi32(256))),
        ScaledChannel(blue, intensity));
    __m512i entry = _mm512_mask_mov_epi32(litEntry, dark, darkEntry);
    // Comes last so that -1 wins over the dark ramp, since ShadeEntry tests n.z before it looks at
    // dot.
    entry = _mm512_mask_mov_epi32(entry, away, _mm512_set1_epi32(-1));
    // Entries at end and beyond stay untouched, so a range can stop in the middle of a vector.
    _mm512_mask_storeu_epi32(table + i, lanes, entry);
  }
}

}  // namespace

// A null sends ChooseShadeRangeComputer on to the AVX2 way and then to the plain one.
ShadeRangeComputer Avx512ShadeRangeComputer() {
  return UseAvx512() ? ComputeShadeRangeAvx512 : nullptr;
}

#else

ShadeRangeComputer Avx512ShadeRangeComputer() { return nullptr; }

#endif
