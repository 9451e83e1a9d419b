#include "render/pass/pass_presentation.h"

#include "render/frame/display_surface.h"
#include "render/frame/pixel_region.h"
#include "render/pass/renderer.h"

void BeginPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                           PassPresentation* presentation) {
  SizeBitmapToBuffer(renderer);
  const RECTL buffer{0, 0, renderer.size.width, renderer.size.height};
  const bool convertedAll = plan.whole || RegionEquals(plan.bounds, buffer);
  // Feedback drawn over a part of the window is replaced by the picture with what changed.
  presentation->overdrawn = EmptyRegion;
  const bool partlyOverdrawn = WindowOverdrawnOnlyIn(&presentation->overdrawn);
  const bool showsPicture = WindowShowsPicture();
  presentation->keepsPicture =
      BitmapMatchesBuffer(renderer) && !convertedAll && (partlyOverdrawn || showsPicture) &&
      rect.xRight - rect.xLeft == renderer.surface.presentedWidth &&
      rect.yTop - rect.yBottom == renderer.surface.presentedHeight;
  // A conversion of every pixel needs nothing the window held: it goes straight in as well.
  presentation->straight =
      presentation->keepsPicture
          ? BeginDirectPresentation(renderer, renderer.surface.windowPS, &presentation->direct)
          : plan.whole && BeginWholeDirectPresentation(renderer, renderer.surface.windowPS,
                                                       &presentation->direct);
}

WindowPixels PresentationWindow(const PassPresentation& presentation) {
  return presentation.straight ? presentation.direct.pixels : WindowPixels{};
}

void FinishPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                            PassPresentation* presentation) {
  const HPS target = renderer.surface.windowPS;
  if (presentation->straight) {
    EndDirectPresentation(renderer, &presentation->direct, plan.bounds, presentation->overdrawn);
  } else if (presentation->keepsPicture) {
    const RECTL buffer{0, 0, renderer.size.width, renderer.size.height};
    PresentImageRegion(
        renderer, target,
        RegionIntersection(RegionUnion(plan.bounds, presentation->overdrawn), buffer));
  } else {
    PresentImage(renderer, target);
  }
  renderer.surface.presentedWidth = rect.xRight - rect.xLeft;
  renderer.surface.presentedHeight = rect.yTop - rect.yBottom;
}
