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
// all three are X bytes per row, 1 <= x <= X - 2 and the row y has rows on both sides. Inline:
// the builds call it for every surface voxel.
inline DensityGradient GradientAt(const uint8_t* previous, const uint8_t* current, const uint8_t* next,
                                  int32_t sizeX, int32_t x, int32_t y) {
  const int64_t row = sizeX;
  const int64_t i = y * row + x;
  const uint8_t* p = previous + i;
  const uint8_t* c = current + i;
  const uint8_t* n = next + i;
  // Each cross: the centre and its four neighbours in the two other directions.
  const int32_t right = c[1] + c[1 - row] + c[1 + row] + p[1] + n[1];
  const int32_t left = c[-1] + c[-1 - row] + c[-1 + row] + p[-1] + n[-1];
  const int32_t above = c[row] + c[row - 1] + c[row + 1] + p[row] + n[row];
  const int32_t below = c[-row] + c[-row - 1] + c[-row + 1] + p[-row] + n[-row];
  const int32_t front = n[0] + n[-1] + n[1] + n[-row] + n[row];
  const int32_t back = p[0] + p[-1] + p[1] + p[-row] + p[row];
  return DensityGradient{right - left, above - below, front - back};
}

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
