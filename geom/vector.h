// Three-component single-precision vectors: points, directions and sizes alike.
#pragma once

struct Vec3 {
  float x;
  float y;
  float z;
};

Vec3 VecAdd(Vec3 a, Vec3 b);
Vec3 VecSub(Vec3 a, Vec3 b);
// Flips the sign bit of each component, so (0, 0, 0) gives three negative zeros.
Vec3 VecNegate(Vec3 v);
Vec3 VecMulComponents(Vec3 a, Vec3 b);
// Each quotient is computed in double and rounded to float once.
Vec3 VecDivScalar(Vec3 v, double d);
Vec3 VecCross(Vec3 a, Vec3 b);
void VecZero(Vec3& v);
// v divided by its length, the length taken in double precision; v must not be zero.
Vec3 VecNormalise(Vec3 v);
