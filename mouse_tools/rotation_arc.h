// The rotation of the picture about a window point that turns one pointer point into another,
// as the rotate tool applies and draws it. All points are in window space (x, y in pixels,
// z in the view's depth units).
#pragma once

#include "geom/matrix.h"
#include "geom/vector.h"
#include "platform/types.h"

// Made for one computation: the centre C and the points P0 and P1; the rotation about C turns
// the direction of P0 - C into that of P1 - C.
struct RotationArc {
  Vec3 centre;
  Vec3 start;
  Vec3 end;
};

// What the arc stands for: u = P0 - C, the unit axis n along u x w (w: P1 - C scaled to the
// length of u) and the angle in radians that turns u onto w about n (0 to pi).
struct ArcRotation {
  Vec3 radial;
  Vec3 axis;
  double angle;
};

// Measures the arc. Returns false, leaving the rotation unset, when it is degenerate: |u x w|
// below 1e-7 (P1 on C's line through P0, or back on P0), P1 on C, or values that are not finite.
bool MeasureRotationArc(const RotationArc& arc, ArcRotation* rotation);

// The right-handed rotation by the angle (radians) about the unit axis through the origin.
Mat4 AxisRotation(Vec3 axis, double angle);

// TheViewState.requestedMatrix := toolStartMatrix x T(-C) x R x T(C), R the arc's rotation.
// Returns 1 (and changes nothing) for a degenerate arc, else 0. The caller holds the view lock.
int ApplyRotationArc(const RotationArc& arc);

// The arc's ten points C + (u turned by i / 10 of the angle), i = 0..9, joined by lines in
// exclusive-or pale grey; nothing for a degenerate arc.
void DrawRotationArc(const RotationArc& arc, HPS ps);
