// The surface normal of a voxel from the density gradient of its neighbourhood.
#pragma once

#include <cstdint>

#include "geom/vector.h"

// Differences of the sums of five densities (a cross) on either side of a voxel, along x,
// y and z: the integer part of the gradient, before any scaling.
struct DensityGradient {
  int32_t dx;
  int32_t dy;
  int32_t dz;
};

// The gradient at voxel (x, y) of current, with the planes before and after it given apart;
// all three are X bytes per row, 1 <= x <= X - 2 and the row y has rows on both sides.
DensityGradient GradientAt(const uint8_t* previous, const uint8_t* current, const uint8_t* next, int32_t sizeX,
                           int32_t x, int32_t y);

// (0.1 dx, 0.1 dy, 0.1 dz / zScale) in single precision: the vector that NormalFromGradient
// makes unit.
Vec3 ScaledGradient(DensityGradient gradient, float zScale);

// The unit vector along ScaledGradient, in single precision with the square root taken in
// double; (1, 0, 0) when the gradient vanishes.
Vec3 NormalFromGradient(DensityGradient gradient, float zScale);

// Writes the unit density gradient at voxel (x, y) of plane into out (it points from low to
// high density; (1, 0, 0) where the gradient vanishes) and returns 0. plane holds the
// densities of the voxel's plane, X * Y bytes, with the previous plane directly before it
// and the next plane directly after it; 1 <= x <= X - 2 and 1 <= y <= Y - 2. zScale is the
// spacing of planes relative to rows: 1.0 at the full level, 0.25 at the quarter level.
int32_t SurfaceNormal(const uint8_t* plane, int32_t sizeX, int32_t sizeY, int32_t x, int32_t y, float zScale,
                      Vec3* out);
