// The surface normal of a voxel from the density gradient of its neighbourhood.
#pragma once

#include <cstdint>

#include "geom/vector.h"

// Writes the unit density gradient at voxel (x, y) of plane into out (it points from low to
// high density; (1, 0, 0) where the gradient vanishes) and returns 0. plane holds the
// densities of the voxel's plane, X * Y bytes, with the previous plane directly before it
// and the next plane directly after it; 1 <= x <= X - 2 and 1 <= y <= Y - 2. zScale is the
// spacing of planes relative to rows: 1.0 at the full level, 0.25 at the quarter level.
int32_t SurfaceNormal(const uint8_t* plane, int32_t sizeX, int32_t sizeY, int32_t x, int32_t y, float zScale,
                      Vec3* out);
