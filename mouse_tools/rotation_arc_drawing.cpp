#include "platform/gpi/gpi.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/rotation_arc.h"
#include "mouse_tools/tool_geometry.h"

void DrawRotationArc(const RotationArc& arc, HPS ps) {
  ArcRotation rotation;
  if (!MeasureRotationArc(arc, &rotation)) return;
  // Ten points, the last at nine tenths of the angle: the arc stops short of the pointer.
  POINTL points[10];
  for (int i = 0; i < 10; ++i) {
    const Mat4 part = AxisRotation(rotation.axis, i * rotation.angle / 10.0);
    const Vec3 q = VecAdd(arc.centre, TransformPoint(part, rotation.radial));
    points[i] = POINTL{TruncateToInt32(q.x), TruncateToInt32(q.y)};
  }
  XorPolyline(ps, CLR_PALEGRAY, points, 10);
}
