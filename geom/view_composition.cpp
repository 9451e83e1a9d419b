#include "geom/view_composition.h"

#include <cmath>
#include <cstdint>
#include <mutex>

#include "geom/view_lock.h"
#include "geom/view_state.h"

double ViewZoom(const Mat4& view) {
  double a = view.m[0][0];
  double b = view.m[1][0];
  double c = view.m[2][0];
  return std::sqrt(a * a + b * b + c * c);
}

namespace {

// Under the view lock. zoom 0 keeps the current view's zoom; turn, in degrees, turns the
// composed view about the screen's vertical axis last.
void ComposeLocked(const RECTL& rect, const float angles[3], float zoom, float turn) {
  Mat4 rotation = MatMultiply(MatMultiply(MatRotateX(angles[0] * DegToRad),
                                          MatRotateY(angles[1] * DegToRad)),
                              MatRotateZ(angles[2] * DegToRad));
  if (turn != 0.0f) rotation = MatMultiply(rotation, MatRotateY(turn * DegToRad));
  // The sizes are taken in 64 bits so that no rectangle can overflow them.
  int64_t width = int64_t{rect.xRight} - rect.xLeft;
  int64_t height = int64_t{rect.yTop} - rect.yBottom;
  Vec3 centre{static_cast<float>(0.5 * static_cast<double>(width)),
              static_cast<float>(0.5 * static_cast<double>(height)), 0.0f};

  if (zoom == 0.0f) zoom = static_cast<float>(ViewZoom(TheViewState.viewMatrix));
  // A view collapsed onto a point (the zoom tool's factor 0) or broken has no zoom to keep:
  // it would stay invisible through every standard view.
  if (!(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
  Mat4 view = MatMultiply(rotation, MatScale({zoom, zoom, zoom}));
  Vec3 pivotImage = TransformPoint(view, TheViewState.pivot);
  TheViewState.requestedMatrix = MatMultiply(view, MatTranslate(VecSub(centre, pivotImage)));
}

}  // namespace

void ComposeViewForRect(const RECTL& rect, const float angles[3]) {
  std::lock_guard<std::mutex> hold(ViewLock());
  ComposeLocked(rect, angles, 0.0f, 0.0f);
}

void ComposeViewAtZoom(const RECTL& rect, const float angles[3], float zoom, float turn) {
  std::lock_guard<std::mutex> hold(ViewLock());
  ComposeLocked(rect, angles, zoom >= 0.0f && std::isfinite(zoom) ? zoom : 1.0f,
                std::isfinite(turn) ? turn : 0.0f);
}
