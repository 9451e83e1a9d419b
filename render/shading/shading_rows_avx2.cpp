// The AVX2 way of computing shade entries: eight normal indices at a time, with the same
// single- and double-precision operations in the same order as ShadeEntry, so that every entry
// is the same bit for bit.
#include "render/shading/shading_rows.h"
#include "render/vector_way.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {

#define QUORB_AVX2 __attribute__((target("avx2")))

// channel x intensity rounded with halves to even within 0..255 (ScaleChannel): the clamp
// first, where the maximum gives 0 for a scaled value that is not a number.
QUORB_AVX2 inline __m256i ScaledChannel(int32_t channel, __m256 intensity) {
  const __m256 scaled = _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(channel)), intensity);
  return _mm256_cvtps_epi32(
      _mm256_min_ps(_mm256_max_ps(scaled, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

// dot + 0.6 r^4 in double, rounded to float, for four lanes.
QUORB_AVX2 inline __m128 Highlighted(__m128 dot, __m128 reflected) {
  const __m256d r = _mm256_cvtps_pd(reflected);
  const __m256d r2 = _mm256_mul_pd(r, r);
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(dot),
                                       _mm256_mul_pd(_mm256_set1_pd(0.6), _mm256_mul_pd(r2, r2))));
}

// The lanes below count (0 <= count): all eight from eight on.
QUORB_AVX2 inline __m256i LanesBelow(int32_t count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The entries of a whole vector, or of the lanes of the range's last one.
QUORB_AVX2 inline void Store(ShadeTable* at, __m256i entries, bool whole, __m256i lanes) {
  if (whole) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), entries);
  } else {
    _mm256_maskstore_epi32(at, lanes, entries);
  }
}

QUORB_AVX2 void ComputeShadeRangeAvx2(const ShadeInputs& inputs, const DirectionColumns& directions,
                                      int32_t first, int32_t end, ShadeTable* table) {
  const ShadeRotation& r = inputs.rotation;
  const __m256 cx = _mm256_set1_ps(r.cx), sx = _mm256_set1_ps(r.sx);
  const __m256 cy = _mm256_set1_ps(r.cy), sy = _mm256_set1_ps(r.sy);
  const __m256 cz = _mm256_set1_ps(r.cz), sz = _mm256_set1_ps(r.sz);
  const __m256 lx = _mm256_set1_ps(inputs.light.x), ly = _mm256_set1_ps(inputs.light.y);
  const __m256 lz = _mm256_set1_ps(inputs.light.z);
  const __m256 brightness = _mm256_set1_ps(inputs.brightness);
  const __m256 zero = _mm256_setzero_ps();
  const int32_t red = (inputs.colour >> 16) & 0xFF;
  const int32_t green = (inputs.colour >> 8) & 0xFF;
  const int32_t blue = inputs.colour & 0xFF;
  for (int32_t i = first; i < end; i += 8) {
    const bool whole = end - i >= 8;
    const __m256i lanes = LanesBelow(end - i);
    const __m256 dx = whole ? _mm256_loadu_ps(directions.x + i) : _mm256_maskload_ps(directions.x + i, lanes);
    const __m256 dy = whole ? _mm256_loadu_ps(directions.y + i) : _mm256_maskload_ps(directions.y + i, lanes);
    const __m256 dz = whole ? _mm256_loadu_ps(directions.z + i) : _mm256_maskload_ps(directions.z + i, lanes);
    // RotateDirection.
    const __m256 y1 = _mm256_sub_ps(_mm256_mul_ps(dy, cx), _mm256_mul_ps(dz, sx));
    const __m256 z1 = _mm256_add_ps(_mm256_mul_ps(dy, sx), _mm256_mul_ps(dz, cx));
    const __m256 x2 = _mm256_add_ps(_mm256_mul_ps(dx, cy), _mm256_mul_ps(z1, sy));
    const __m256 nz = _mm256_sub_ps(_mm256_mul_ps(z1, cy), _mm256_mul_ps(dx, sy));
    const __m256 nx = _mm256_sub_ps(_mm256_mul_ps(x2, cz), _mm256_mul_ps(y1, sz));
    const __m256 ny = _mm256_add_ps(_mm256_mul_ps(x2, sz), _mm256_mul_ps(y1, cz));
    // ShadeEntry: facing away where n.z <= 0 (not where it is not a number). The directions
    // lie in bands around the pole, so that eight neighbours often all face away, or all lie
    // in the dark, and need nothing more.
    const __m256 away = _mm256_cmp_ps(nz, zero, _CMP_LE_OQ);
    if (_mm256_movemask_ps(away) == 0xFF) {
      Store(table + i, _mm256_set1_epi32(-1), whole, lanes);
      continue;
    }
    const __m256 planar = _mm256_add_ps(_mm256_mul_ps(nx, lx), _mm256_mul_ps(ny, ly));
    __m256 dot = _mm256_add_ps(planar, _mm256_mul_ps(nz, lz));
    const __m256 dark = _mm256_cmp_ps(dot, zero, _CMP_LT_OQ);
    // The dark ramp: 14 + round(12 dot), 0 below -14.5.
    const __m256 ramp = _mm256_mul_ps(_mm256_set1_ps(12.0f), dot);
    const __m256 black = _mm256_cmp_ps(ramp, _mm256_set1_ps(-14.5f), _CMP_LT_OQ);
    const __m256i darkEntry = _mm256_or_si256(
        _mm256_andnot_si256(_mm256_castps_si256(black),
                            _mm256_add_epi32(_mm256_set1_epi32(14), _mm256_cvtps_epi32(ramp))),
        _mm256_castps_si256(away));
    if (_mm256_movemask_ps(_mm256_or_ps(dark, away)) == 0xFF) {
      Store(table + i, darkEntry, whole, lanes);
      continue;
    }
    if (inputs.highlight) {
      const __m256 numerator = _mm256_add_ps(
          _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), nz), planar),
          _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(nz, nz), _mm256_mul_ps(nx, nx)),
                                      _mm256_mul_ps(ny, ny)),
                        lz));
      const __m256 length = _mm256_add_ps(
          _mm256_add_ps(_mm256_mul_ps(nx, nx), _mm256_mul_ps(ny, ny)), _mm256_mul_ps(nz, nz));
      const __m256 reflected = _mm256_div_ps(numerator, length);
      // reflected > 1e-6 as a double: 1e-6f is the float just below 1e-6, so the float
      // comparison with it is the same for every float.
      const __m256 shines = _mm256_cmp_ps(reflected, _mm256_set1_ps(1e-6f), _CMP_GT_OQ);
      if (_mm256_movemask_ps(shines) != 0) {
        const __m128 low =
            Highlighted(_mm256_castps256_ps128(dot), _mm256_castps256_ps128(reflected));
        const __m128 high =
            Highlighted(_mm256_extractf128_ps(dot, 1), _mm256_extractf128_ps(reflected, 1));
        dot = _mm256_blendv_ps(dot, _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1),
                               shines);
      }
    }
    const __m256 intensity = _mm256_mul_ps(dot, brightness);
    const __m256i litEntry = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_slli_epi32(ScaledChannel(red, intensity), 16),
                         _mm256_slli_epi32(ScaledChannel(green, intensity), 8)),
        ScaledChannel(blue, intensity));
    Store(table + i,
          _mm256_blendv_epi8(litEntry, darkEntry, _mm256_castps_si256(_mm256_or_ps(dark, away))),
          whole, lanes);
  }
}

}  // namespace

ShadeRangeComputer Avx2ShadeRangeComputer() {
  return UseAvx2() ? ComputeShadeRangeAvx2 : nullptr;
}

#else

ShadeRangeComputer Avx2ShadeRangeComputer() { return nullptr; }

#endif
