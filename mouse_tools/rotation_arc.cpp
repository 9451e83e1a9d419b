#include "mouse_tools/rotation_arc.h"

#include <cmath>

#include "geom/view_state.h"

namespace {

struct Direction {
  double x;
  double y;
  double z;
};

double Length(Vec3 v) {
  const double x = v.x;
  const double y = v.y;
  const double z = v.z;
  return std::sqrt(x * x + y * y + z * z);
}

// [v] x m for the upper 3 x 3 block of a rotation, in double precision.
Direction Turn(const Mat4& m, Vec3 v) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The angle from u to w about n: n is turned onto +z (about x, then about y), and the angles
// of the turned u and w in the x-y plane are subtracted, brought into one turn about zero.
double AngleAbout(Vec3 n, Vec3 u, Vec3 w) {
  const double aboutX = std::atan2(static_cast<double>(n.y), static_cast<double>(n.z));
  const double inPlane = std::sqrt(static_cast<double>(n.y) * n.y + static_cast<double>(n.z) * n.z);
  const double aboutY = std::atan2(-static_cast<double>(n.x), inPlane);
  const Mat4 align = MatMultiply(MatRotateX(aboutX), MatRotateY(aboutY));
  const Direction from = Turn(align, u);
  const Direction to = Turn(align, w);
  double angle = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
  if (angle > 3.1415926) {
    angle -= 6.2831852;
  } else if (angle < -3.1415926) {
    angle += 6.2831852;
  }
  return angle;
}

}  // namespace

bool MeasureRotationArc(const RotationArc& arc, ArcRotation* rotation) {
  const Vec3 u = VecSub(arc.start, arc.centre);
  const Vec3 v = VecSub(arc.end, arc.centre);
  const double lengthV = Length(v);
  // P1 on C gives no direction to turn towards.
  if (!(lengthV > 0.0)) return false;
  const float k = static_cast<float>(Length(u) / lengthV);
  const Vec3 w = VecMulComponents(v, Vec3{k, k, k});
  const Vec3 a = VecCross(u, w);
  const double lengthA = Length(a);
  // Written so that a NaN length counts as degenerate too.
  if (!(lengthA >= 1e-7) || !std::isfinite(lengthA)) return false;
  rotation->radial = u;
  rotation->axis = VecDivScalar(a, lengthA);
  rotation->angle = AngleAbout(rotation->axis, u, w);
  return true;
}

Mat4 AxisRotation(Vec3 axis, double angle) {
  const double n[3] = {axis.x, axis.y, axis.z};
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Row-vector form of the axis-angle formula: c I + (1 - c) n n^T + s K, with K the cross
  // product matrix transposed, so that x turns towards y about +z.
  const double k[3][3] = {{0.0, n[2], -n[1]}, {-n[2], 0.0, n[0]}, {n[1], -n[0], 0.0}};
  Mat4 r = MatIdentity();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = (i == j ? c : 0.0) + (1.0 - c) * n[i] * n[j] + s * k[i][j];
    }
  }
  return r;
}

int ApplyRotationArc(const RotationArc& arc) {
  ArcRotation rotation;
  if (!MeasureRotationArc(arc, &rotation)) return 1;
  const Mat4 toCentre =
      MatMultiply(TheViewState.toolStartMatrix, MatTranslate(VecNegate(arc.centre)));
  const Mat4 turned = MatMultiply(toCentre, AxisRotation(rotation.axis, rotation.angle));
  TheViewState.requestedMatrix = MatMultiply(turned, MatTranslate(arc.centre));
  return 0;
}
