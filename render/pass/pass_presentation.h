// How a pass shows its picture: converted straight into the window when every pixel is
// converted, or the changed part while the window still shows the last picture but for
// feedback drawn over part of it (copied over from the picture after the conversion, or
// converted again with the changed part where the window is the only copy); else the picture
// blitted from the bitmap.
#pragma once

#include "platform/types.h"
#include "render/conversion/conversion.h"
#include "render/frame/display_surface.h"

struct PassPresentation {
  bool keepsPicture = false;    // only the changed part needs showing
  bool straight = false;        // the conversion goes straight into the window, held in direct
  RECTL overdrawn{0, 0, 0, 0};  // the part of the window noted as overdrawn, shown again too
  DirectPresentation direct;
};

// Sizes the bitmap for the conversion where the picture is kept, chooses how the picture of the
// plan is shown in the window of the rectangle, and adjusts the plan to it (where the window is
// the only copy: the window alone, every pixel when the window's last picture cannot be built
// on, the tiles under feedback as well). Where it goes straight into the window, the window's
// surface is locked until FinishPassPresentation. Drawing thread.
void BeginPassPresentation(Renderer& renderer, const RECTL& rect, ConversionPlan* plan,
                           PassPresentation* presentation);

// The window pixels the conversion writes besides the picture (none unless straight).
WindowPixels PresentationWindow(const PassPresentation& presentation);

// Shows the converted picture as chosen; the frame buffer then holds what the window shows.
// Drawing thread, after the conversion.
void FinishPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                            PassPresentation* presentation);

// Shows the last picture again in the render window: the picture blitted, or where the window
// is the only copy, the part of the window noted as overdrawn since converted again from the
// frame buffer. False, and nothing shown, when that cannot be done (a pass began since, the
// buffers changed size, or the window's surface is not the one last shown): then only a pass
// can show the picture again. Drawing thread.
bool PresentLastPicture(Renderer& renderer);
