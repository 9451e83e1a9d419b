// The one place where the window services' coordinates (origin at the lower-left corner, y
// upwards) meet Qt's (origin at the top-left corner, y downwards). A rectangle's or point's
// place inside an area of the given height (the parent window, or the whole desktop) is
// mirrored top to bottom; x stays. No Qt type appears here, so that the mapping is tested on
// its own.
#pragma once

#include "platform/types.h"

// A rectangle as Qt gives it: top-left corner and size.
struct TopDownRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct TopDownPoint {
  int x = 0;
  int y = 0;
};

// The services' rectangle inside an area areaHeight high, in Qt's terms, and back.
TopDownRect ToTopDown(const RECTL& rect, int areaHeight);
RECTL FromTopDown(const TopDownRect& rect, int areaHeight);

// A pixel's position: the services' row 0 is Qt's row areaHeight - 1.
TopDownPoint ToTopDown(POINTL point, int areaHeight);
POINTL FromTopDown(TopDownPoint point, int areaHeight);
