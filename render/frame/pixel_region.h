// Rectangles of frame-buffer pixels, used to keep track of the part of the buffers that a pass
// has to touch. They use RECTL: left and bottom inclusive, right and top exclusive.
#pragma once

#include <algorithm>

#include "platform/types.h"

inline constexpr RECTL EmptyRegion{0, 0, 0, 0};

inline bool RegionIsEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// The smallest rectangle holding both; an empty operand adds nothing.
inline RECTL RegionUnion(const RECTL& a, const RECTL& b) {
  if (RegionIsEmpty(a)) return RegionIsEmpty(b) ? EmptyRegion : b;
  if (RegionIsEmpty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
               std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

// The part both share; empty when they do not meet.
inline RECTL RegionIntersection(const RECTL& a, const RECTL& b) {
  const RECTL shared{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
                     std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
  return RegionIsEmpty(shared) ? EmptyRegion : shared;
}

inline bool RegionEquals(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}
