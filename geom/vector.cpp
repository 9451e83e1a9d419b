#include "geom/vector.h"

#include <bit>
#include <cmath>
#include <cstdint>

Vec3 VecAdd(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 VecSub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

static float FlipSign(float f) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ 0x80000000u);
}

Vec3 VecNegate(Vec3 v) { return {FlipSign(v.x), FlipSign(v.y), FlipSign(v.z)}; }

Vec3 VecMulComponents(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

Vec3 VecDivScalar(Vec3 v, double d) {
  return {static_cast<float>(v.x / d), static_cast<float>(v.y / d), static_cast<float>(v.z / d)};
}

Vec3 VecCross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void VecZero(Vec3& v) {
  v.x = 0.0f;
  v.y = 0.0f;
  v.z = 0.0f;
}

Vec3 VecNormalise(Vec3 v) {
  // The squares and their sum are taken in double, so a float vector's length is exact
  // before the one square root.
  double x = v.x;
  double y = v.y;
  double z = v.z;
  return VecDivScalar(v, std::sqrt(x * x + y * y + z * z));
}
