/*
 * Frees what a renderer holds and carries its flags across a pass: BufferStateFor reads them for
 * the planning, NotePassEnd updates them when the pass is over.
 */
#include "render/pass/renderer.h"

#include <cstdint>
#include <cstdlib>

#include "render/frame/display_surface.h"

Renderer::~Renderer() {
  std::free(frame.pixels);
  std::free(frame.tiles.marks);
  CloseDisplaySurface(&surface);
  std::free(surface.picture.tiles);
  std::free(surface.picture.flatRoom);
}

BufferState BufferStateFor(const Renderer& renderer, const RECTL& rect) {
  // A kept buffer of another size than the window needs would show a stale-sized picture.
  const int64_t width = static_cast<int64_t>(rect.xRight) - rect.xLeft;
  const int64_t height = static_cast<int64_t>(rect.yTop) - rect.yBottom;
  const bool fits = RoundedBufferExtent(width) == renderer.size.width &&
                    BufferHeightFor(height) == renderer.size.height;
  return BufferState{renderer.buffersSetUp, renderer.bufferWhole, fits, renderer.refineOwed};
}

void NotePassEnd(Renderer& renderer, const PassPlan& plan, bool requestCame) {
  // A pass that kept the buffer projected nothing into it, so the earlier verdict stands even when
  // a request came.
  if (!plan.keepBuffer) renderer.bufferWhole = !requestCame;
  renderer.refineOwed = plan.refineOwed;
}
