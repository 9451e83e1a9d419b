// A render window that changes size keeps the picture where it was relative to its centre:
// the pivot's window point moves by as much as the centre does.
#pragma once

#include <cstdint>

// The centre's move, per axis, from a window of oldWidth x oldHeight to one of newWidth x
// newHeight: the difference of the halves, each rounded down as the window centre is. Zero
// when either size has no area (a window that had none has no place to keep).
struct CentreShift {
  int32_t dx = 0;
  int32_t dy = 0;
};
CentreShift CentreShiftForResize(int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                                 int32_t newHeight);

// Moves the requested view, and the view a running tool started from, by the centre's shift in
// window pixels. Returns false, changing nothing, when the shift is zero. Takes the view lock.
bool FollowWindowResize(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight);
