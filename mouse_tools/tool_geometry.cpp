/*
 * Converts view and window positions to whole pixels and measures distances, widening the
 * arithmetic so that extreme coordinates do not overflow.
 */
#include "mouse_tools/tool_geometry.h"

#include <cmath>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "platform/win/win.h"

int32_t TruncateToInt32(double value) {
  // NaN alone differs from itself. Both range tests below are false for it, so without this line
  // it would reach the cast, whose result is then undefined.
  if (!(value == value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

POINTL ProjectPivot() {
  const Vec3 image = TransformPoint(TheViewState.viewMatrix, TheViewState.pivot);
  return {TruncateToInt32(image.x), TruncateToInt32(image.y)};
}

POINTL WindowCentre(HWND window) {
  RECTL rect{0, 0, 0, 0};
  if (!WinQueryWindowRect(window, &rect)) return {0, 0};
  // The sums are taken in 64 bits, so no rectangle overflows them.
  return {static_cast<LONG>((int64_t{rect.xLeft} + rect.xRight) / 2),
          static_cast<LONG>((int64_t{rect.yBottom} + rect.yTop) / 2)};
}

double PointDistance(POINTL a, POINTL b) {
  const double dx = static_cast<double>(int64_t{b.x} - a.x);
  const double dy = static_cast<double>(int64_t{b.y} - a.y);
  return std::sqrt(dx * dx + dy * dy);
}
