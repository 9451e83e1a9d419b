/*
 * Draws lines and circles in XOR mix, so repeating a call with the same arguments erases the
 * shape.
 */
#include "tools/feedback_drawing.h"

#include "platform/gpi/gpi.h"

void XorLine(HPS ps, LONG colour, POINTL from, POINTL to) {
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, colour);
  GpiMove(ps, &from);
  GpiLine(ps, &to);
}

void XorCircle(HPS ps, LONG colour, POINTL centre, LONG radius) {
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, colour);
  const ARCPARAMS circle{radius, radius, 0, 0};
  GpiSetArcParams(ps, &circle);
  GpiMove(ps, &centre);
  // The arc centres on the current position; multiplier 1 leaves the radius unscaled.
  GpiFullArc(ps, DRO_OUTLINE, MAKEFIXED(1, 0));
}
