// Where a dialog or message box opens: centred over the window that owns it and kept on that
// window's screen. No Qt type appears here, so that the rule is tested on its own.
#pragma once

#include "platform/host/qt/coordinates.h"

// The place of a window of width x height centred over owner (both in Qt's screen
// coordinates), moved the least needed to lie inside screen; a window larger than the screen
// keeps its top-left corner on the screen's.
TopDownRect CentredOver(const TopDownRect& owner, int width, int height, const TopDownRect& screen);
