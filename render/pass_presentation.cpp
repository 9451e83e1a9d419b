/*
 * Brings a converted picture to the render window in one of three ways: straight into the window's
 * pixels, as a blit of the plan's bounds, or as a blit of the whole image. BeginPassPresentation
 * chooses, PresentationWindow hands out the pixels of the straight way, and FinishPassPresentation
 * completes the choice and records the window size that the next choice compares with.
 */
#include "render/pass_presentation.h"

#include "render/display_surface.h"
#include "render/pixel_region.h"

namespace {

// The window size of the last presentation: a window of another size holds pixels that the
// picture has never covered.
LONG presentedWidth = -1;
LONG presentedHeight = -1;

}  // namespace

void BeginPassPresentation(const RECTL& rect, const ConversionPlan& plan,
                           PassPresentation* presentation) {
  const bool convertedAll =
      plan.whole || RegionEquals(plan.bounds, RECTL{0, 0, BufferWidth, BufferHeight});
  presentation->recreate = !BitmapMatchesBuffer();
  presentation->keepsPicture = !presentation->recreate && !convertedAll && WindowShowsPicture() &&
                               rect.xRight - rect.xLeft == presentedWidth &&
                               rect.yTop - rect.yBottom == presentedHeight;
  // Tried only when a partial update suffices; if it fails, the region blit takes over.
  presentation->straight = presentation->keepsPicture &&
                           BeginDirectPresentation(RenderWindowPS, &presentation->direct);
}

WindowPixels PresentationWindow(const PassPresentation& presentation) {
  return presentation.straight ? presentation.direct.pixels : WindowPixels{};
}

void FinishPassPresentation(const RECTL& rect, const ConversionPlan& plan,
                            PassPresentation* presentation) {
  if (presentation->straight) {
    EndDirectPresentation(&presentation->direct, plan.bounds);
  } else if (presentation->keepsPicture) {
    PresentImageRegion(RenderWindowPS, plan.bounds);
  } else {
    PresentImage(RenderWindowPS, presentation->recreate ? 1 : 0);
  }
  presentedWidth = rect.xRight - rect.xLeft;
  presentedHeight = rect.yTop - rect.yBottom;
}
