#include "scene/surface_normal.h"

#include <cmath>

namespace {

// Sum of the five densities of a cross: the centre and its neighbours at +-first and
// +-second step, all offsets in bytes from centre.
int32_t CrossSum(const uint8_t* centre, int64_t first, int64_t second) {
  return int32_t{centre[0]} + centre[-first] + centre[first] + centre[-second] + centre[second];
}

}  // namespace

int32_t SurfaceNormal(const uint8_t* plane, int32_t sizeX, int32_t sizeY, int32_t x, int32_t y, float zScale,
                      Vec3* out) {
  const int64_t row = sizeX;
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  const uint8_t* voxel = plane + y * row + x;
  const int32_t dx = CrossSum(voxel + 1, row, planeSize) - CrossSum(voxel - 1, row, planeSize);
  const int32_t dy = CrossSum(voxel + row, 1, planeSize) - CrossSum(voxel - row, 1, planeSize);
  const int32_t dz = CrossSum(voxel + planeSize, 1, row) - CrossSum(voxel - planeSize, 1, row);
  // Single-precision products, as the normal indices of every object depend on them.
  const float gx = 0.1f * static_cast<float>(dx);
  const float gy = 0.1f * static_cast<float>(dy);
  const float gz = 0.1f * static_cast<float>(dz) / zScale;
  const float length2 = gx * gx + gy * gy + gz * gz;
  if (length2 < 0.00001) {
    *out = Vec3{1.0f, 0.0f, 0.0f};
    return 0;
  }
  // The square root in double and one rounding per component, as every normalisation does.
  const double length = std::sqrt(static_cast<double>(length2));
  *out = Vec3{static_cast<float>(gx / length), static_cast<float>(gy / length), static_cast<float>(gz / length)};
  return 0;
}
