// Filling a rectangle of a presentation space with a solid colour.
#pragma once

#include "platform/types.h"

// Overpaints the rectangle (right and top exclusive, clipped at the surface's edges) with the
// colour, given in the space's colour mode. An empty rectangle draws nothing and succeeds.
// 0 for a null rectangle, a colour outside the mode's range, no surface or an unknown handle.
BOOL WinFillRect(HPS ps, const RECTL* rect, LONG colour);
