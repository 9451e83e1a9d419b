#include "render/pass/pass_presentation.h"

#include "render/frame/display_surface.h"
#include "render/frame/pixel_region.h"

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
  // Feedback drawn over a part of the window is copied over again with what changed, through
  // the bitmap.
  presentation->overdrawn = EmptyRegion;
  const bool partlyOverdrawn = WindowOverdrawnOnlyIn(&presentation->overdrawn);
  const bool showsPicture = WindowShowsPicture();
  presentation->keepsPicture =
      !presentation->recreate && !convertedAll && (partlyOverdrawn || showsPicture) &&
      rect.xRight - rect.xLeft == presentedWidth && rect.yTop - rect.yBottom == presentedHeight;
  presentation->straight = presentation->keepsPicture && showsPicture &&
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
    const RECTL buffer{0, 0, BufferWidth, BufferHeight};
    PresentImageRegion(
        RenderWindowPS,
        RegionIntersection(RegionUnion(plan.bounds, presentation->overdrawn), buffer));
  } else {
    PresentImage(RenderWindowPS, presentation->recreate ? 1 : 0);
  }
  presentedWidth = rect.xRight - rect.xLeft;
  presentedHeight = rect.yTop - rect.yBottom;
}
