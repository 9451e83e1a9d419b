/*
 * Keeps a space's current position and draws lines from it, each GpiLine starting where the last
 * move or line ended, with the space's resolved colour and mix.
 */
#include "platform/gpi/lines.h"

#include "platform/gpi/gpi_records.h"
#include "platform/gpi/gpi_results.h"
#include "platform/gpi/line_raster.h"

BOOL GpiMove(HPS ps, const POINTL* point) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || point == nullptr) return 0;
  space->position = *point;
  return 1;
}

LONG GpiLine(HPS ps, const POINTL* point) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || point == nullptr || !space->surface) return GPI_ERROR;
  const POINTL from = space->position;
  const POINTL to = *point;
  const uint32_t colour = space->colourRgb;
  const bool exclusiveOr = space->mix == FM_XOR;
  DrawLocked(*space->surface, [&](PixelSurface& surface) {
    return RasterLine(surface, from, to, colour, exclusiveOr);
  });
  // The position advances even when clipping leaves no pixel to draw, so a following line still
  // starts at the right point.
  space->position = to;
  return GPI_OK;
}
