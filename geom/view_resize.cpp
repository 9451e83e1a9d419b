/*
 * Keeps the picture centred when a window changes size, by moving the stored view matrices as far
 * as the centre of the client area moves.
 */
#include "geom/view_resize.h"

#include <mutex>

#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"

CentreShift CentreShiftForResize(int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                                 int32_t newHeight) {
  if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return {};
  // Halving each size before subtracting makes successive shifts add up: 100 to 101 to 102 gives 0
  // and then 1, the same as 100 to 102 directly.
  return {newWidth / 2 - oldWidth / 2, newHeight / 2 - oldHeight / 2};
}

bool FollowWindowResize(int32_t oldWidth, int32_t oldHeight, int32_t newWidth,
                        int32_t newHeight) {
  const CentreShift shift = CentreShiftForResize(oldWidth, oldHeight, newWidth, newHeight);
  if (shift.dx == 0 && shift.dy == 0) return false;
  // Whole pixels, so that the picture moves as it stands, with no shift of part of a pixel.
  const Mat4 move =
      MatTranslate(Vec3{static_cast<float>(shift.dx), static_cast<float>(shift.dy), 0.0f});
  // The caller must not already hold the view lock.
  std::lock_guard<std::mutex> guard(ViewLock());
  // As the right-hand factor the move applies after the view, so its zoom does not scale the
  // pixels.
  TheViewState.requestedMatrix = MatMultiply(TheViewState.requestedMatrix, move);
  TheViewState.toolStartMatrix = MatMultiply(TheViewState.toolStartMatrix, move);
  return true;
}
