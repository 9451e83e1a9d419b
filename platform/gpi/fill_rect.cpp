/*
 * Fills a rectangle by resolving the colour in the space's mode, then clipping and writing rows
 * under the surface's lock through DrawLocked. The space's mix and current colour play no part.
 */
#include "platform/gpi/fill_rect.h"

#include <algorithm>

#include "platform/gpi/gpi_records.h"

BOOL WinFillRect(HPS ps, const RECTL* rect, LONG colour) {
  PresentationSpaceRecord* space = FindSpace(ps);
  uint32_t rgb = 0;
  if (space == nullptr || rect == nullptr || !space->surface) return 0;
  if (!ResolveColour(*space, colour, &rgb)) return 0;
  const RECTL wanted = *rect;
  DrawLocked(*space->surface, [&](PixelSurface& surface) {
    const LONG left = std::max<LONG>(wanted.xLeft, 0);
    const LONG bottom = std::max<LONG>(wanted.yBottom, 0);
    const LONG right = std::min<LONG>(wanted.xRight, surface.width());
    const LONG top = std::min<LONG>(wanted.yTop, surface.height());
    // Catches empty, reversed and wholly outside rectangles alike; the empty result also keeps
    // DrawLocked from notifying listeners.
    if (left >= right || bottom >= top) return RECTL{0, 0, 0, 0};
    for (LONG y = bottom; y < top; ++y) {
      std::fill(surface.row(y) + left, surface.row(y) + right, rgb);
    }
    return RECTL{left, bottom, right, top};
  });
  return 1;
}
