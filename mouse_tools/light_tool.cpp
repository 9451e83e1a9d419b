/*
 * Turns pointer movement into a light direction and asks for a reshaded frame, over which repaint
 * draws a line from the window centre to the pointer. Events enter at handleEvent and reach the
 * handlers through RouteToolEvent. The centre is taken once, at construction, so a later change of
 * window size does not move it.
 */
#include "mouse_tools/light_tool.h"

#include "geom/light.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/tool_ending.h"
#include "mouse_tools/tool_events.h"
#include "mouse_tools/tool_geometry.h"

namespace {

// Height of the light above the window, in pixels, whatever the window's size.
constexpr float LightHeight = 100.0f;

}  // namespace

LightTool::LightTool(HWND window, int32_t x, int32_t y) {
  current = {x, y};
  drawCount = 0;
  TheViewState.toolStartMatrix = TheViewState.viewMatrix;
  anchor = WindowCentre(window);
  start = {x, y};
}

int32_t LightTool::handleEvent(HWND, HPS ps, int32_t event, int32_t, int32_t x, int32_t y) {
  return RouteToolEvent(*this, ps, event, x, y);
}

void LightTool::move(int32_t x, int32_t y) {
  current = {x, y};
  // With the pointer on the centre the unit direction is (0, 0, 1); 100 pixels to the right of it,
  // about (0.71, 0, 0.71). The fixed height keeps the vector from having zero length.
  const Vec3 towardsLight{static_cast<float>(int64_t{x} - anchor.x),
                          static_cast<float>(int64_t{y} - anchor.y), LightHeight};
  const Vec3 unit = VecNormalise(towardsLight);
  SetLightDirection(unit.x, unit.y, unit.z);
  RequestRedraw(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
}

void LightTool::repaint(HPS ps) {
  XorLine(ps, CLR_GREEN, anchor, current);
  drawCount += 1;
}

void LightTool::click() {
  // A light tool ends at any click, drawn or not.
  end();
}

void LightTool::end() {
  EndTool(*this, RF_REPAINT | RF_RENDER);
}
