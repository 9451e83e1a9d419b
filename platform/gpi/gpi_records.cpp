/*
 * Provides the handle table, the check that a handle is live, and the detour by which routines
 * that write words can draw on packed surfaces.
 */
#include "platform/gpi/gpi_records.h"

#include <algorithm>
#include <new>

GpiHandleTable& GpiHandles() {
  static GpiHandleTable* table = new GpiHandleTable;
  return *table;
}

PresentationSpaceRecord* FindSpace(HPS ps) {
  if (ps == nullptr) return nullptr;
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  // The handle is only compared as a key, not dereferenced, so a stale pointer can be looked up.
  return handles.spaces.count(ps) != 0 ? ps : nullptr;
}

RECTL DrawPackedThroughWords(PixelSurface& packed,
                             const std::function<RECTL(PixelSurface&)>& draw) {
  const RECTL nothing{0, 0, 0, 0};
  std::unique_ptr<PixelSurface> words;
  try {
    words = std::make_unique<PixelSurface>(packed.width(), packed.height());
  } catch (const std::bad_alloc&) {
    return nothing;
  }
  // The copy must start with the real pixels: exclusive-or reads them, and the whole bounding
  // rectangle is packed back, including pixels that draw did not touch.
  CopySurfacePixels(*words, 0, 0, packed, 0, 0, packed.width(), packed.height());
  RECTL changed = draw(*words);
  changed.xLeft = std::max<LONG>(changed.xLeft, 0);
  changed.yBottom = std::max<LONG>(changed.yBottom, 0);
  changed.xRight = std::min<LONG>(changed.xRight, packed.width());
  changed.yTop = std::min<LONG>(changed.yTop, packed.height());
  if (changed.xLeft >= changed.xRight || changed.yBottom >= changed.yTop) return nothing;
  CopySurfacePixels(packed, changed.xLeft, changed.yBottom, *words, changed.xLeft,
                    changed.yBottom, changed.xRight - changed.xLeft,
                    changed.yTop - changed.yBottom);
  return changed;
}
