// Window-space helpers the tools share: the pivot's window point, the window centre, pixel
// distances and the truncation of coordinates to whole pixels.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Truncates toward zero; values beyond the int32 range give its nearest end, NaN gives 0.
int32_t TruncateToInt32(double value);

// The pivot's point in the current view (TheViewState.viewMatrix), x and y truncated.
POINTL ProjectPivot();

// ((xLeft + xRight) / 2, (yBottom + yTop) / 2) of the window's rectangle, halved with
// truncation; (0, 0) when the rectangle cannot be queried.
POINTL WindowCentre(HWND window);

// The distance between two points, in double precision.
double PointDistance(POINTL a, POINTL b);
