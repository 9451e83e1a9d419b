/*
 * Mirrors by subtracting from the area's height: rectangles by their edges, points by pixel rows,
 * hence the extra 1.
 */
#include "platform/host/qt/coordinates.h"

TopDownRect ToTopDown(const RECTL& rect, int areaHeight) {
  // With areaHeight 100, yBottom 10 and yTop 30 give y 70 and height 20.
  return TopDownRect{rect.xLeft, areaHeight - rect.yTop, rect.xRight - rect.xLeft,
                     rect.yTop - rect.yBottom};
}

RECTL FromTopDown(const TopDownRect& rect, int areaHeight) {
  return RECTL{rect.x, areaHeight - (rect.y + rect.height), rect.x + rect.width,
               areaHeight - rect.y};
}

TopDownPoint ToTopDown(POINTL point, int areaHeight) {
  return TopDownPoint{point.x, areaHeight - 1 - point.y};
}

POINTL FromTopDown(TopDownPoint point, int areaHeight) {
  return POINTL{point.x, areaHeight - 1 - point.y};
}
