// Composing the view for a window's client rectangle: the window-side forms of
// geom/view_composition.h and geom/standard_views.h, which take rectangles and know no window.
#pragma once

#include "platform/types.h"

// ComposeViewForRect for the window's client rectangle. Returns 0, or 1 (and changes nothing)
// when the window's rectangle cannot be queried.
[[nodiscard]] int ComposeView(HWND window, const float angles[3]);
// SetStandardViewForRect for the client rectangle of the window that received the menu
// command (the main client window). Returns 1 and changes nothing when the window's rectangle
// cannot be queried.
[[nodiscard]] int SetStandardView(HWND window, int command);
