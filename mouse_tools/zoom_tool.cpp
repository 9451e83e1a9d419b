/*
 * Zooms by a factor recomputed on each move from the matrix saved at the start, so successive
 * moves replace one another instead of adding up. The constructor saves that matrix and the fixed
 * points; move() writes requestedMatrix and asks for a redraw, and repaint() draws the feedback
 * over it.
 */
#include "mouse_tools/zoom_tool.h"

#include <cstdio>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/tool_ending.h"
#include "mouse_tools/tool_events.h"
#include "mouse_tools/tool_geometry.h"

namespace {

constexpr uint32_t ZoomRedraw = RF_REPAINT | RF_RENDER;

// A circle too small to see is drawn with radius 10.
LONG FeedbackRadius(double distance) { return TruncateToInt32(distance < 1.0 ? 10.0 : distance); }

}  // namespace

Mat4 ScaleAboutPivot(const Mat4& view, float factor) {
  const Vec3 p = TransformPoint(view, TheViewState.pivot);
  // The left operand acts first: the view, then the shift that brings p to the origin, the
  // scaling, and the shift back. The pivot therefore lands on p again whatever the factor.
  const Mat4 toPivot = MatMultiply(view, MatTranslate(VecNegate(p)));
  const Mat4 scaled = MatMultiply(toPivot, MatScale(Vec3{factor, factor, factor}));
  return MatMultiply(scaled, MatTranslate(p));
}

void ApplyZoom(double s) {
  TheViewState.requestedMatrix =
      ScaleAboutPivot(TheViewState.toolStartMatrix, static_cast<float>(s));
}

ZoomTool::ZoomTool(HWND window, int32_t x, int32_t y) {
  current = {x, y};
  drawCount = 0;
  TheViewState.toolStartMatrix = TheViewState.viewMatrix;
  anchor = WindowCentre(window);
  // A centre of (400, 300) gives 700 / 5 = 140, so the reference lies at (540, 300). The sum is
  // taken in 64 bits so that it cannot overflow.
  const int64_t distance = (int64_t{anchor.x} + anchor.y) / 5;
  reference = {static_cast<LONG>(anchor.x + distance), anchor.y};
}

int32_t ZoomTool::handleEvent(HWND, HPS ps, int32_t event, int32_t, int32_t x, int32_t y) {
  return RouteToolEvent(*this, ps, event, x, y);
}

void ZoomTool::move(int32_t x, int32_t y) {
  current = {x, y};
  const double r0 = PointDistance(anchor, reference);
  const double r1 = PointDistance(anchor, current);
  // A window too small for a reference distance above one pixel never zooms.
  if (r0 > 1.0) {
    // With a reference distance of 140, a pointer 280 from the centre gives 2.00 and one at 70
    // gives 0.50.
    const double s = r1 / r0;
    ApplyZoom(s);
    char text[40];
    std::snprintf(text, sizeof text, "Zoom %.2f", s);
    SetStatusText(nullptr, text, 0);
  }
  RequestRedraw(ZoomRedraw);
}

void ZoomTool::repaint(HPS ps) {
  XorCircle(ps, CLR_GREEN, anchor, FeedbackRadius(PointDistance(anchor, reference)));
  XorCircle(ps, CLR_GREEN, anchor, FeedbackRadius(PointDistance(anchor, current)));
  XorLine(ps, CLR_CYAN, anchor, current);
  drawCount += 1;
}

void ZoomTool::click() {
  // Until the first repaint has been counted, a click is ignored and the tool goes on.
  if (drawCount == 0) return;
  end();
}

void ZoomTool::end() {
  SetStatusText(nullptr, "", 0);
  EndTool(*this, ZoomRedraw);
}
