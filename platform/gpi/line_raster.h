// Rasterising a straight line into a surface, clipped at its edges. Internal to the graphics
// services; the caller holds the surface's lock.
#pragma once

#include <cstdint>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

// Writes the pixels of the line from `from` to `to`, both ends included: one pixel per step
// along the longer axis, the other coordinate rounded (halves away from `from`), so each pixel
// is touched once. Clipping drops the pixels outside the surface without moving the others,
// for any coordinates. Overpaints with the colour, or exclusive-ors it in.
// Returns the bounding rectangle of the pixels written (empty if none).
RECTL RasterLine(PixelSurface& surface, POINTL from, POINTL to, uint32_t colour,
                 bool exclusiveOr);
