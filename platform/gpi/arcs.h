// Arcs: the parameters of the unit ellipse and the full-arc outline about the current position.
#pragma once

#include "platform/types.h"

// Fixed-point number with 16 fraction bits: 1.0 is 0x10000.
using FIXED = LONG;
constexpr FIXED MAKEFIXED(SHORT whole, USHORT fraction) {
  return static_cast<FIXED>(static_cast<ULONG>(static_cast<LONG>(whole)) << 16 | fraction);
}

// The unit ellipse of arcs: x = p * cos t + r * sin t, y = s * cos t + q * sin t. For a circle
// of radius n: p = q = n, r = s = 0. A new presentation space has p = q = 1, r = s = 0.
struct ARCPARAMS {
  LONG p;
  LONG q;
  LONG r;
  LONG s;
};
