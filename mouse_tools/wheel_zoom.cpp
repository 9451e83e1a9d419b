#include "mouse_tools/wheel_zoom.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/zoom_tool.h"

namespace {

// The view scaled by factor in all three window axes about the pivot's window point, with the
// resulting zoom kept within the wheel's limits.
Mat4 ScaledAboutPivot(const Mat4& view, double factor) {
  const double zoom = ViewZoom(view);
  if (!(zoom > 0.0) || !std::isfinite(zoom)) return view;
  const double wanted = std::clamp(zoom * factor, std::min(zoom, LeastWheelZoom),
                                   std::max(zoom, MostWheelZoom));
  const double kept = wanted / zoom;
  if (kept == 1.0) return view;
  return ScaleAboutPivot(view, static_cast<float>(kept));
}

}  // namespace

double WheelZoomFactor(int32_t turn) {
  return std::pow(WheelNotchFactor, static_cast<double>(turn) / WheelNotch);
}

void ZoomByWheel(int32_t turn) {
  if (turn == 0) return;
  const double factor = WheelZoomFactor(turn);
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    TheViewState.requestedMatrix = ScaledAboutPivot(TheViewState.requestedMatrix, factor);
    TheViewState.toolStartMatrix = ScaledAboutPivot(TheViewState.toolStartMatrix, factor);
  }
  // No full-detail bit: the drawing thread draws the quarter level first and refines it once
  // the wheel rests.
  RequestRedraw(RF_REPAINT | RF_RENDER);
}
