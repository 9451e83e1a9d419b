/*
 * Stores the arc parameters in a presentation space and later scales them into the semi-axes of an
 * ellipse outline. GpiFullArc validates everything before it draws, then rasterises through
 * DrawLocked on the space's surface.
 */
#include "platform/gpi/arcs.h"

#include "platform/gpi/ellipse_raster.h"
#include "platform/gpi/gpi_records.h"
#include "platform/gpi/gpi_results.h"

namespace {

// |parameter| x multiplier in 16.16 fixed point, rounded; at most 2^31 x 2^31, so no overflow.
int64_t ScaledAxis(LONG parameter, FIXED multiplier) {
  // Widened before negating, because the lowest LONG has no positive counterpart in 32 bits.
  const int64_t magnitude = parameter < 0 ? -static_cast<int64_t>(parameter) : parameter;
  // Adding half before the shift rounds halves up: 3 times 0x18000 (1.5) is 294912, plus 32768
  // gives 327680, which shifts to 5.
  return (magnitude * multiplier + 0x8000) >> 16;
}

}  // namespace

BOOL GpiSetArcParams(HPS ps, const ARCPARAMS* params) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || params == nullptr) return 0;
  space->arcParams = *params;
  return 1;
}

LONG GpiFullArc(HPS ps, LONG control, FIXED multiplier) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || !space->surface || control != DRO_OUTLINE || multiplier < 0) {
    return GPI_ERROR;
  }
  const int64_t a = ScaledAxis(space->arcParams.p, multiplier);
  const int64_t b = ScaledAxis(space->arcParams.q, multiplier);
  if (a > MAX_ELLIPSE_AXIS || b > MAX_ELLIPSE_AXIS) return GPI_ERROR;
  const POINTL centre = space->position;
  const uint32_t colour = space->colourRgb;
  const bool exclusiveOr = space->mix == FM_XOR;
  DrawLocked(*space->surface, [&](PixelSurface& surface) {
    return RasterEllipse(surface, centre, a, b, colour, exclusiveOr);
  });
  return GPI_OK;
}
