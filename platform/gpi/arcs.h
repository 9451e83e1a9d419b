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

// Control of GpiFullArc: draw the outline only.
inline constexpr LONG DRO_OUTLINE = 2;

// Sets the arc parameters. 0 for a null record or an unknown handle.
BOOL GpiSetArcParams(HPS ps, const ARCPARAMS* params);

// Draws the outline of the full ellipse about the current position, which stays where it is,
// in the space's colour and mix, clipped at the surface's edges. The semi-axes are |p| along x
// and |q| along y, times the non-negative multiplier, rounded to whole pixels; the shear
// parameters r and s are ignored, so the ellipse is always axis-aligned. Every pixel is touched
// once (FM_XOR drawn twice restores the pixels); a multiplier of 0 draws the centre pixel.
// GPI_OK, or GPI_ERROR (nothing drawn) for a control other than DRO_OUTLINE, a negative
// multiplier, a semi-axis over 2^24 pixels, no surface or an unknown handle.
LONG GpiFullArc(HPS ps, LONG control, FIXED multiplier);
