// The plain way of drawing splats, for every machine.
#include "render/projection/splat_drawing.h"

AnchorDrawer PlainAnchorDrawer(const SplatSize& splat) {
  if (splat.onePixel) return DrawAnchors<OnePixelSplat>;
  if (splat.width == 2) return DrawAnchors<RectangleSplat<PlainRows<2>>>;
  return DrawAnchors<RectangleSplat<PlainRows<0>>>;
}

AnchorDrawer ChooseAnchorDrawer(const SplatSize& splat) {
  const AnchorDrawer vector = Avx512AnchorDrawer(splat);
  return vector ? vector : PlainAnchorDrawer(splat);
}
