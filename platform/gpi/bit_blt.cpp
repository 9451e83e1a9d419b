/*
 * Copies a rectangle of pixels between two surfaces, or within one. GpiBitBlt turns the three
 * points into corners and a size, locks the surfaces, clips against both and copies, then reports
 * the clipped target rectangle once the locks are gone.
 */
#include "platform/gpi/bit_blt.h"

#include <algorithm>
#include <mutex>

#include "platform/gpi/gpi_records.h"
#include "platform/gpi/gpi_results.h"

namespace {

// Corners are lower-left ones. The 64-bit fields keep differences and negations of LONG
// coordinates from overflowing.
struct Copy {
  int64_t targetX, targetY, sourceX, sourceY, width, height;
};

// Moves the corners inwards until both rectangles lie inside their surfaces; the caller holds
// both locks. The offset between target and source stays, so nothing is ever scaled.
Copy Clip(Copy copy, const PixelSurface& target, const PixelSurface& source) {
  // One cut serves both sides. With target x -5, source x 2 and width 20 the cut is 5, giving
  // target 0, source 7 and width 15.
  const int64_t cutLeft = std::max({int64_t{0}, -copy.targetX, -copy.sourceX});
  const int64_t cutBottom = std::max({int64_t{0}, -copy.targetY, -copy.sourceY});
  copy.targetX += cutLeft;
  copy.sourceX += cutLeft;
  copy.width -= cutLeft;
  copy.targetY += cutBottom;
  copy.sourceY += cutBottom;
  copy.height -= cutBottom;
  // Comes after the lower-left cut, since the room left is measured from the moved corners.
  // Without any overlap the size ends at zero or below, which the caller must test.
  copy.width = std::min({copy.width, target.width() - copy.targetX, source.width() - copy.sourceX});
  copy.height =
      std::min({copy.height, target.height() - copy.targetY, source.height() - copy.sourceY});
  return copy;
}

}  // namespace

LONG GpiBitBlt(HPS target, HPS source, LONG count, const POINTL* points, LONG rop, ULONG) {
  PresentationSpaceRecord* targetSpace = FindSpace(target);
  PresentationSpaceRecord* sourceSpace = FindSpace(source);
  if (targetSpace == nullptr || sourceSpace == nullptr || !targetSpace->surface ||
      !sourceSpace->surface || count != 3 || points == nullptr || rop != ROP_SRCCOPY) {
    return GPI_ERROR;
  }
  const Copy wanted{points[0].x, points[0].y, points[2].x, points[2].y,
                    int64_t{points[1].x} - points[0].x, int64_t{points[1].y} - points[0].y};
  if (wanted.width <= 0 || wanted.height <= 0) return GPI_OK;

  PixelSurface& to = *targetSpace->surface;
  PixelSurface& from = *sourceSpace->surface;
  Copy copy;
  {
    std::unique_lock<std::mutex> targetLock(to.mutex(), std::defer_lock);
    std::unique_lock<std::mutex> sourceLock(from.mutex(), std::defer_lock);
    if (&to == &from) {
      // Locking one std::mutex twice from the same thread is undefined, so a blit within one
      // surface takes a single lock.
      targetLock.lock();
    } else {
      std::lock(targetLock, sourceLock);  // in an order that cannot deadlock with a reverse blit
    }
    copy = Clip(wanted, to, from);
    if (copy.width <= 0 || copy.height <= 0) return GPI_OK;
    CopySurfacePixels(to, copy.targetX, copy.targetY, from, copy.sourceX, copy.sourceY, copy.width,
                      copy.height);
  }
  // The clipped corners lie inside the target surface, so narrowing them back to LONG loses
  // nothing.
  to.notifyChanged(RECTL{static_cast<LONG>(copy.targetX), static_cast<LONG>(copy.targetY),
                         static_cast<LONG>(copy.targetX + copy.width),
                         static_cast<LONG>(copy.targetY + copy.height)});
  return GPI_OK;
}
