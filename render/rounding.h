// Rounding of floats to the nearest integer with halves to even, as the projection and the
// shading use it. Values outside the int32 range give INT32_MIN, never undefined behaviour.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

// One conversion instruction in the default rounding mode (nearest, halves to even).
inline int32_t RoundHalfEven(float value) { return _mm_cvtss_si32(_mm_set_ss(value)); }

#else
#include <cmath>

inline int32_t RoundHalfEven(float value) {
  float rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

#endif
