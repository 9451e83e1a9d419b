// Rasterising the outline of an axis-aligned ellipse into a surface, clipped at its edges.
// Internal to the graphics services; the caller holds the surface's lock.
#pragma once

#include <cstdint>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

// The largest semi-axis RasterEllipse takes, in pixels.
inline constexpr int64_t MAX_ELLIPSE_AXIS = int64_t{1} << 24;

// Writes the outline of the ellipse about the centre with semi-axes a (along x) and b (along y),
// both 0..MAX_ELLIPSE_AXIS. In a quadrant the outline has one pixel per column where it is
// flatter than 45 degrees and one per row where it is steeper, the other coordinate rounded;
// the quadrants mirror each other. Every pixel is touched once, so an exclusive-or outline
// drawn twice restores the pixels; a circle (a == b) is symmetric in all eight octants.
// Overpaints with the colour, or exclusive-ors it in. Returns the bounding rectangle of the
// pixels written (empty if none).
RECTL RasterEllipse(PixelSurface& surface, POINTL centre, int64_t a, int64_t b, uint32_t colour,
                    bool exclusiveOr);
