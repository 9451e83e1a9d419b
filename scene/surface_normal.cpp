#include "scene/surface_normal.h"

#include <cmath>

Vec3 ScaledGradient(DensityGradient gradient, float zScale) {
  // Single-precision products, as the normal indices of every object depend on them.
  return Vec3{0.1f * static_cast<float>(gradient.dx), 0.1f * static_cast<float>(gradient.dy),
              0.1f * static_cast<float>(gradient.dz) / zScale};
}

Vec3 NormalFromGradient(DensityGradient gradient, float zScale) {
  const Vec3 g = ScaledGradient(gradient, zScale);
  const float gx = g.x, gy = g.y, gz = g.z;
  const float length2 = gx * gx + gy * gy + gz * gz;
  if (length2 < 0.00001) return Vec3{1.0f, 0.0f, 0.0f};
  // The square root in double and one rounding per component, as every normalisation does.
  const double length = std::sqrt(static_cast<double>(length2));
  return Vec3{static_cast<float>(gx / length), static_cast<float>(gy / length), static_cast<float>(gz / length)};
}

int32_t SurfaceNormal(const uint8_t* plane, int32_t sizeX, int32_t sizeY, int32_t x, int32_t y, float zScale,
                      Vec3* out) {
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  *out = NormalFromGradient(GradientAt(plane - planeSize, plane, plane + planeSize, sizeX, x, y), zScale);
  return 0;
}
