// How a pass shows its picture: converted straight into the window when every pixel is
// converted, or the changed part while the window still shows the last picture but for
// feedback drawn over part of it (copied over from the picture after the conversion); else
// the picture blitted from the bitmap.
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

// Sizes the bitmap for the conversion and chooses how the picture of the plan is shown in the
// window of the rectangle; where it goes straight into the window, the window's surface is
// locked until FinishPassPresentation. Drawing thread.
void BeginPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                           PassPresentation* presentation);

// The window pixels the conversion writes besides the picture (none unless straight).
WindowPixels PresentationWindow(const PassPresentation& presentation);

// Shows the converted picture as chosen. Drawing thread, after the conversion.
void FinishPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                            PassPresentation* presentation);
