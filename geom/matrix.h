// 4 x 4 double-precision matrices in the row-vector convention: a point p becomes [p 1] x M,
// the translation is in row 3, and in A x B the transform A is applied first.
#pragma once

#include "geom/vector.h"

struct Mat4 {
  double m[4][4];  // m[row][column]
};

Mat4 MatIdentity();
// C[i][j] = sum over k of A[i][k] * B[k][j], summed in the order k = 0..3.
Mat4 MatMultiply(const Mat4& a, const Mat4& b);
// Gauss-Jordan elimination without row exchanges; the matrix must be invertible.
Mat4 MatInverse(const Mat4& a);
// Right-handed rotations by an angle in radians.
Mat4 MatRotateX(double angle);
Mat4 MatRotateY(double angle);
Mat4 MatRotateZ(double angle);
Mat4 MatScale(Vec3 v);
Mat4 MatTranslate(Vec3 v);
// Exact comparison of all sixteen elements.
bool MatEquals(const Mat4& a, const Mat4& b);
// [p 1] x M in double precision, each component rounded to float once; divides by w only
// when w is not exactly 1.
Vec3 TransformPoint(const Mat4& m, Vec3 p);
