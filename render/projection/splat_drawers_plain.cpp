// The plain way of drawing splats, for every machine.
#include "render/projection/splat_drawing.h"

AnchorDrawer PlainAnchorDrawer(const SplatSize& splat) {
  if (splat.onePixel) return DrawAnchors<OnePixelSplat>;
  // Clipping can leave one column of the two; PlainRows<2> then loops over the passed width.
  if (splat.width == 2) return DrawAnchors<RectangleSplat<PlainRows<2>>>;
  return DrawAnchors<RectangleSplat<PlainRows<0>>>;
}

// A null drawer passes the splat on to the next; the plain one takes every size, so the result is
// never null.
AnchorDrawer ChooseAnchorDrawer(const SplatSize& splat) {
  if (const AnchorDrawer wide = Avx512AnchorDrawer(splat)) return wide;
  if (const AnchorDrawer narrow = Avx2AnchorDrawer(splat)) return narrow;
  return PlainAnchorDrawer(splat);
}
