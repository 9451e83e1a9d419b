/*
 * Shifts the view by the pointer's displacement from the start point. A move rebuilds
 * requestedMatrix from toolStartMatrix instead of adding to the previous result, so rounding does
 * not build up over a long drag. repaint counts its drawings, and click ends the tool only when
 * that count is above 0.
 */
#include "mouse_tools/pan_tool.h"

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/tool_ending.h"
#include "mouse_tools/tool_events.h"
#include "mouse_tools/tool_geometry.h"

namespace {

constexpr uint32_t PanRedraw = RF_REPAINT | RF_RENDER;

}  // namespace

void ApplyPan(Vec3 d) {
  // The translation is the right-hand factor, so with row vectors it acts after the start view,
  // along the window's axes: d = (5, 0, 0) shifts the picture by 5 pixels in x at any rotation.
  TheViewState.requestedMatrix = MatMultiply(TheViewState.toolStartMatrix, MatTranslate(d));
}

PanTool::PanTool(HWND, int32_t x, int32_t y) {
  current = {x, y};
  drawCount = 0;
  TheViewState.toolStartMatrix = TheViewState.viewMatrix;
  anchor = ProjectPivot();
  start = {x, y};
}

int32_t PanTool::handleEvent(HWND, HPS ps, int32_t event, int32_t, int32_t x, int32_t y) {
  return RouteToolEvent(*this, ps, event, x, y);
}

void PanTool::move(int32_t x, int32_t y) {
  current = {x, y};
  // Back on the start point d is zero, and the start view comes back exactly.
  ApplyPan(Vec3{static_cast<float>(int64_t{x} - start.x), static_cast<float>(int64_t{y} - start.y),
                0.0f});
  RequestRedraw(PanRedraw);
}

void PanTool::repaint(HPS ps) {
  XorLine(ps, CLR_GREEN, start, current);
  drawCount += 1;
}

void PanTool::click() {
  if (drawCount == 0) return;
  end();
}

void PanTool::end() { EndTool(*this, PanRedraw); }
