// One render pass: the scene into the frame buffer, the frame buffer into the picture, the
// picture onto the render window, and the time it took into the status line.
#pragma once

#include "geom/view_state.h"
#include "platform/types.h"

// Renders the view's scene for the render window rectangle with the flags in PassFlags (and
// the level RefinePending chooses). Returns 0 when a picture (complete or partial) was shown or
// the scene is empty (the rectangle is then filled with the background colour), 1 when a
// pending request abandoned the first object early and the window keeps its previous picture.
// The window handle is not used: everything is drawn on RenderWindowPS. Drawing thread only.
int RenderPass(ViewState& view, HWND window, const RECTL& rect);
