#include "render/pass/pass_presentation.h"

#include "platform/gpi/gpi.h"
#include "render/frame/display_surface.h"
#include "render/frame/pixel_region.h"
#include "render/pass/renderer.h"

namespace {

RECTL BufferArea(const Renderer& renderer) {
  return RECTL{0, 0, renderer.size.width, renderer.size.height};
}

// The plan converting every pixel.
void ConvertWhole(const Renderer& renderer, ConversionPlan* plan) {
  plan->whole = true;
  plan->bounds = BufferArea(renderer);
  plan->redrawn = EmptyRegion;
}

}  // namespace

void BeginPassPresentation(Renderer& renderer, const RECTL& rect, ConversionPlan* plan,
                           PassPresentation* presentation) {
  DisplaySurface& display = renderer.surface;
  // Where the window is the only copy, a window without a surface gets the picture after all,
  // converted whole: nothing kept it.
  const bool windowOnly = display.windowOnly && GpiQuerySurface(display.windowPS) != nullptr;
  if (!windowOnly) SizeBitmapToBuffer(renderer);
  if (display.windowOnly && !windowOnly) ConvertWhole(renderer, plan);
  const RECTL buffer = BufferArea(renderer);
  const bool convertedAll = plan->whole || RegionEquals(plan->bounds, buffer);
  // Feedback drawn over a part of the window is replaced by the picture with what changed.
  presentation->overdrawn = EmptyRegion;
  const bool partlyOverdrawn = WindowOverdrawnOnlyIn(&presentation->overdrawn);
  const bool showsPicture = WindowShowsPicture();
  presentation->keepsPicture =
      (windowOnly || BitmapMatchesBuffer(renderer)) && !convertedAll &&
      (partlyOverdrawn || showsPicture) && rect.xRight - rect.xLeft == display.presentedWidth &&
      rect.yTop - rect.yBottom == display.presentedHeight;
  if (windowOnly) {
    presentation->straight =
        presentation->keepsPicture &&
        BeginDirectPresentation(renderer, display.windowPS, &presentation->direct);
    if (presentation->straight) {
      // The frame buffer holds the whole new frame: the part under feedback is converted from
      // it with the part that changed.
      plan->redrawn = OutToTiles(RegionIntersection(presentation->overdrawn, buffer));
      plan->bounds = RegionUnion(plan->bounds, plan->redrawn);
    } else {
      presentation->keepsPicture = false;
      ConvertWhole(renderer, plan);
      presentation->straight =
          BeginWholeDirectPresentation(renderer, display.windowPS, &presentation->direct);
    }
    if (presentation->straight) {
      plan->intoPicture = false;
      return;
    }
    // The surface went between the two looks: the picture after all.
    SizeBitmapToBuffer(renderer);
    return;
  }
  // A conversion of every pixel needs nothing the window held: it goes straight in as well.
  presentation->straight =
      presentation->keepsPicture
          ? BeginDirectPresentation(renderer, display.windowPS, &presentation->direct)
          : plan->whole &&
                BeginWholeDirectPresentation(renderer, display.windowPS, &presentation->direct);
}

WindowPixels PresentationWindow(const PassPresentation& presentation) {
  return presentation.straight ? presentation.direct.pixels : WindowPixels{};
}

void FinishPassPresentation(Renderer& renderer, const RECTL& rect, const ConversionPlan& plan,
                            PassPresentation* presentation) {
  const HPS target = renderer.surface.windowPS;
  if (presentation->straight) {
    EndDirectPresentation(renderer, &presentation->direct, plan.bounds, presentation->overdrawn,
                          !plan.intoPicture);
  } else if (presentation->keepsPicture) {
    PresentImageRegion(
        renderer, target,
        RegionIntersection(RegionUnion(plan.bounds, presentation->overdrawn),
                           BufferArea(renderer)));
  } else {
    PresentImage(renderer, target);
  }
  renderer.surface.presentedWidth = rect.xRight - rect.xLeft;
  renderer.surface.presentedHeight = rect.yTop - rect.yBottom;
  renderer.surface.frameShown = true;
}

bool PresentLastPicture(Renderer& renderer) {
  DisplaySurface& display = renderer.surface;
  if (!display.windowOnly) {
    PresentImage(renderer, display.windowPS);
    return true;
  }
  if (!display.frameShown || !PictureIsConverted(renderer)) return false;
  RECTL overdrawn = EmptyRegion;
  const bool partlyOverdrawn = WindowOverdrawnOnlyIn(&overdrawn);
  DirectPresentation direct;
  if (!BeginDirectPresentation(renderer, display.windowPS, &direct)) return false;
  const RECTL buffer = BufferArea(renderer);
  if (partlyOverdrawn || !WindowShowsPicture()) {
    ConversionPlan plan{!partlyOverdrawn, buffer};
    if (partlyOverdrawn) {
      plan.bounds = OutToTiles(RegionIntersection(overdrawn, buffer));
      plan.redrawn = plan.bounds;
    }
    plan.intoPicture = false;
    ConversionTables tables;
    TakeConversionTables(renderer, &tables);
    CopyFlatTables(renderer, &tables);
    ConvertRows(renderer, plan, 0, renderer.size.height, tables, direct.pixels);
  }
  // The host is told of the whole picture, as after a blit of it: the repaint may be for a
  // window whose host has not shown the last presentation.
  direct.whole = true;
  EndDirectPresentation(renderer, &direct, buffer, EmptyRegion, true);
  return true;
}
