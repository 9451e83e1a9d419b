/*
 * Builds, combines and inverts 4 x 4 transforms and applies them to points. The rotation, scale
 * and translation builders overwrite only the elements they need in an identity, so their results
 * chain through MatMultiply and end in TransformPoint. Results are returned by value and no state
 * is kept.
 */
#include "geom/matrix.h"

#include <cmath>

Mat4 MatIdentity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = 0.0;
    r.m[i][i] = 1.0;
  }
  return r;
}

Mat4 MatMultiply(const Mat4& a, const Mat4& b) {
  // A separate result lets a caller assign the product back to one of its operands.
  Mat4 c;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      c.m[i][j] = sum;
    }
  }
  return c;
}

// Each row operation that turns work into the identity is repeated on r, which therefore ends as
// the inverse.
Mat4 MatInverse(const Mat4& a) {
  Mat4 work = a;
  Mat4 r = MatIdentity();
  for (int c = 0; c < 4; ++c) {
    double pivot = work.m[c][c];
    if (pivot != 1.0) {
      for (int j = 0; j < 4; ++j) r.m[c][j] /= pivot;
      for (int j = 0; j < 4; ++j) work.m[c][j] /= pivot;
    }
    for (int row = 0; row < 4; ++row) {
      if (row == c) continue;
      // Copied first, because the loop clears this element at j = c while later columns and r
      // still need the factor.
      double f = work.m[row][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 4; ++j) {
        work.m[row][j] -= f * work.m[c][j];
        r.m[row][j] -= f * r.m[c][j];
      }
    }
  }
  return r;
}

namespace {

// The identity turned in the plane of axes a and b, a towards b: m[a][a] = m[b][b] = cos,
// m[a][b] = sin, m[b][a] = -sin.
Mat4 PlaneRotation(int a, int b, double angle) {
  Mat4 r = MatIdentity();
  double c = std::cos(angle);
  double s = std::sin(angle);
  r.m[a][a] = c;
  r.m[a][b] = s;
  r.m[b][a] = -s;
  r.m[b][b] = c;
  return r;
}

}  // namespace

// y towards z, z towards x, x towards y.
Mat4 MatRotateX(double angle) { return PlaneRotation(1, 2, angle); }
// With the axes in the order 2, 0, a quarter turn takes (0, 0, 1) to (1, 0, 0), up to rounding.
Mat4 MatRotateY(double angle) { return PlaneRotation(2, 0, angle); }
Mat4 MatRotateZ(double angle) { return PlaneRotation(0, 1, angle); }

Mat4 MatScale(Vec3 v) {
  Mat4 r = MatIdentity();
  r.m[0][0] = v.x;
  r.m[1][1] = v.y;
  r.m[2][2] = v.z;
  return r;
}

Mat4 MatTranslate(Vec3 v) {
  Mat4 r = MatIdentity();
  r.m[3][0] = v.x;
  r.m[3][1] = v.y;
  r.m[3][2] = v.z;
  return r;
}

// A matrix holding a NaN is unequal even to itself, while 0.0 and -0.0 compare equal.
bool MatEquals(const Mat4& a, const Mat4& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (a.m[i][j] != b.m[i][j]) return false;
    }
  }
  return true;
}

Vec3 TransformPoint(const Mat4& m, Vec3 p) {
  double x = p.x;
  double y = p.y;
  double z = p.z;
  Vec3 r;
  r.x = static_cast<float>(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]);
  r.y = static_cast<float>(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]);
  r.z = static_cast<float>(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
  double w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  // The builders here leave column 3 as 0, 0, 0, 1, so finite points skip the division.
  if (w != 1.0) {
    float wf = static_cast<float>(w);
    r.x /= wf;
    r.y /= wf;
    r.z /= wf;
  }
  return r;
}
