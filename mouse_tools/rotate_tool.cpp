/*
 * Rotates the view about the pivot, starting from the view saved at construction, and names the
 * mode in the status line. Both the constructor and move pick the mode with StartsTrackball. move
 * keeps p0 and p1 and sets requestedMatrix; repaint then draws the arc from the same two points,
 * and a click ends the tool once something has been drawn.
 */
#include "mouse_tools/rotate_tool.h"

#include <cmath>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/rotation_arc.h"
#include "mouse_tools/tool_ending.h"
#include "mouse_tools/tool_events.h"
#include "mouse_tools/tool_geometry.h"

namespace {

constexpr uint32_t RotateRedraw = RF_REPAINT | RF_RENDER | RF_RESHADE;

Vec3 PointAt(POINTL p) { return {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f}; }

}  // namespace

bool StartsTrackball(Vec3 startPoint, Vec3 pivotImage, float radius) {
  const double dx = static_cast<double>(startPoint.x) - pivotImage.x;
  const double dy = static_cast<double>(startPoint.y) - pivotImage.y;
  const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  return distance < radius;
}

RotateTool::RotateTool(HWND window, int32_t x, int32_t y) {
  // A window whose rectangle cannot be read shows no picture: its trackball has no radius.
  RECTL rect{0, 0, 0, 0};
  // Cleared again so that the result does not depend on what a failed query left behind. The
  // radius is then 0, no distance is below it, and the tool turns about the screen normal.
  if (!WinQueryWindowRect(window, &rect)) rect = RECTL{0, 0, 0, 0};
  const int64_t sides = (int64_t{rect.xRight} - rect.xLeft) + (int64_t{rect.yTop} - rect.yBottom);
  // A window of 800 x 600 gives 1400 x 0.175 = 245 pixels.
  radius = static_cast<float>(static_cast<double>(sides) * 0.175);
  anchor = ProjectPivot();
  current = {x, y};
  start = {x, y};
  drawCount = 0;
  const Vec3 pivotImage = TransformPoint(TheViewState.viewMatrix, TheViewState.pivot);
  SetStatusText(nullptr,
                StartsTrackball(PointAt(start), pivotImage, radius) ? "screan X-Y rotation"
                                                                    : "screan Z rotation",
                0);
  TheViewState.toolStartMatrix = TheViewState.viewMatrix;
}

int32_t RotateTool::handleEvent(HWND, HPS ps, int32_t event, int32_t, int32_t x, int32_t y) {
  return RouteToolEvent(*this, ps, event, x, y);
}

void RotateTool::move(int32_t x, int32_t y) {
  // The centre comes from the start view, so a move computes the whole rotation since the start,
  // not a step from the last one.
  const Vec3 c = TransformPoint(TheViewState.toolStartMatrix, TheViewState.pivot);
  current = {x, y};
  p0 = PointAt(start);
  p1 = PointAt(current);
  // Trackball: both points lie halfExtent in front of the pivot; screen axis: at its depth.
  const float depth = StartsTrackball(p0, c, radius) ? TheViewState.halfExtent + c.z : c.z;
  // With halfExtent 100, a start on the pivot dragged 100 pixels along x gives the radii (0, 0,
  // 100) and (100, 0, 100), a turn of 45 degrees about y. At the pivot's own depth both radii lie
  // in the screen plane, so the axis is its normal.
  p0.z = depth;
  p1.z = depth;
  ApplyRotationArc(RotationArc{c, p0, p1});
  RequestRedraw(RotateRedraw);
}

void RotateTool::repaint(HPS ps) {
  XorLine(ps, CLR_GREEN, anchor, current);
  XorLine(ps, CLR_CYAN, anchor, start);
  drawCount += 1;
  // Before the first move p0 and p1 are equal, which makes the arc degenerate, so only the two
  // lines appear.
  const Vec3 c = TransformPoint(TheViewState.requestedMatrix, TheViewState.pivot);
  DrawRotationArc(RotationArc{c, p0, p1}, ps);
}

void RotateTool::click() {
  if (drawCount == 0) return;
  end();
}

void RotateTool::end() {
  SetStatusText(nullptr, "", 0);
  // Comes last because it gives this object's bytes back to the store.
  EndTool(*this, RotateRedraw);
}
