/*
 * Draws lines, polylines and circles in exclusive-or mode and gathers one box that encloses them.
 * A drawing pass calls BeginFeedbackBounds, then the Xor functions, which widen the box through
 * Cover, and last FeedbackBounds. The box is a single shared record without a lock of its own, so
 * callers must hold the view lock.
 */
#include "mouse_tools/feedback_drawing.h"

#include <algorithm>
#include <cstdint>

#include "platform/gpi/gpi.h"

namespace {

// Bounds in 64 bits: a circle's radius reaches the end of the int32 range.
struct Bounds {
  bool any = false;
  int64_t left = 0, bottom = 0, right = 0, top = 0;
};
Bounds Covered;

// A margin of a pixel each way keeps the bounds safe whatever the rasteriser rounds.
void Cover(int64_t left, int64_t bottom, int64_t right, int64_t top) {
  // Right and top are exclusive, hence 2 there: a line from x = 10 to x = 20 covers 9 to 22.
  left -= 1;
  bottom -= 1;
  right += 2;
  top += 2;
  // The first shape replaces the box, since merging with its initial zeros would stretch it to the
  // window's origin.
  if (!Covered.any) {
    Covered = Bounds{true, left, bottom, right, top};
    return;
  }
  Covered.left = std::min(Covered.left, left);
  Covered.bottom = std::min(Covered.bottom, bottom);
  Covered.right = std::max(Covered.right, right);
  Covered.top = std::max(Covered.top, top);
}

void CoverLine(POINTL from, POINTL to) {
  Cover(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
        std::max(from.y, to.y));
}

LONG Clamped(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

void BeginFeedbackBounds() { Covered = Bounds{}; }

RECTL FeedbackBounds() {
  if (!Covered.any) return RECTL{0, 0, 0, 0};
  return RECTL{Clamped(Covered.left), Clamped(Covered.bottom), Clamped(Covered.right),
               Clamped(Covered.top)};
}

void XorLine(HPS ps, LONG colour, POINTL from, POINTL to) {
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, colour);
  GpiMove(ps, &from);
  GpiLine(ps, &to);
  CoverLine(from, to);
}

void XorPolyline(HPS ps, LONG colour, const POINTL* points, int count) {
  // points[0] is read below, so an empty list must leave here; a single point draws no line and
  // covers nothing.
  if (count <= 0) return;
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, colour);
  GpiMove(ps, &points[0]);
  for (int i = 1; i < count; ++i) {
    GpiLine(ps, &points[i]);
    CoverLine(points[i - 1], points[i]);
  }
}

void XorCircle(HPS ps, LONG colour, POINTL centre, LONG radius) {
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, colour);
  const ARCPARAMS circle{radius, radius, 0, 0};
  GpiSetArcParams(ps, &circle);
  GpiMove(ps, &centre);
  GpiFullArc(ps, DRO_OUTLINE, MAKEFIXED(1, 0));
  // Widened before the sign change, because negating the lowest LONG would overflow.
  const int64_t r = radius < 0 ? -int64_t{radius} : int64_t{radius};
  Cover(int64_t{centre.x} - r, int64_t{centre.y} - r, int64_t{centre.x} + r, int64_t{centre.y} + r);
}
