#include "render/pass/renderer.h"

#include <cstdint>

#include "render/frame/display_surface.h"

BufferState BufferStateFor(const Renderer& renderer, const RECTL& rect) {
  // A kept buffer of another size than the window needs would show a stale-sized picture.
  const int64_t width = static_cast<int64_t>(rect.xRight) - rect.xLeft;
  const int64_t height = static_cast<int64_t>(rect.yTop) - rect.yBottom;
  const bool fits =
      RoundedBufferExtent(width) == BufferWidth && BufferHeightFor(height) == BufferHeight;
  return BufferState{renderer.buffersSetUp, renderer.bufferWhole, fits, renderer.refineOwed};
}

void NotePassEnd(Renderer& renderer, const PassPlan& plan, bool requestCame) {
  if (!plan.keepBuffer) renderer.bufferWhole = !requestCame;
  renderer.refineOwed = plan.refineOwed;
}
