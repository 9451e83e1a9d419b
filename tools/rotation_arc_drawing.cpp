#include "platform/gpi/gpi.h"
#include "tools/rotation_arc.h"
#include "tools/tool_geometry.h"

void DrawRotationArc(const RotationArc& arc, HPS ps) {
  ArcRotation rotation;
  if (!MeasureRotationArc(arc, &rotation)) return;
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, CLR_PALEGRAY);
  // Ten points, the last at nine tenths of the angle: the arc stops short of the pointer.
  for (int i = 0; i < 10; ++i) {
    const Mat4 part = AxisRotation(rotation.axis, i * rotation.angle / 10.0);
    const Vec3 q = VecAdd(arc.centre, TransformPoint(part, rotation.radial));
    const POINTL point{TruncateToInt32(q.x), TruncateToInt32(q.y)};
    if (i == 0) {
      GpiMove(ps, &point);
    } else {
      GpiLine(ps, &point);
    }
  }
}
