// The current position and straight lines from it, in the space's colour and mix.
#pragma once

#include "platform/types.h"

// Sets the current position; any coordinates. 0 for a null point or an unknown handle.
BOOL GpiMove(HPS ps, const POINTL* point);

// Draws from the current position to the point, both ends included, each pixel of the line
// touched once (so FM_XOR drawn twice restores the pixels), clipped at the surface's edges;
// the point becomes the current position, also when nothing of the line is visible.
// GPI_OK, or GPI_ERROR (nothing drawn, position kept) for a null point, no surface or an
// unknown handle.
LONG GpiLine(HPS ps, const POINTL* point);
