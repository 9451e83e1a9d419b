// The records behind the graphics handles, and the table of live handles that lets every call
// tell an issued handle from a null, stale or foreign one. Internal to the graphics services.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/gpi/arcs.h"
#include "platform/gpi/colours.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

enum class DeviceKind { memory, surface };

struct DeviceContextRecord {
  DeviceKind kind = DeviceKind::memory;
  std::shared_ptr<PixelSurface> surface;  // surface contexts only
  int32_t spaceCount = 0;                 // presentation spaces associated with it
};

struct BitmapRecord {
  std::shared_ptr<PixelSurface> pixels;
  PresentationSpaceRecord* selectedIn = nullptr;
};

enum class ColourMode { index, rgb };

struct PresentationSpaceRecord {
  DeviceContextRecord* context = nullptr;  // null for a space made straight on a surface
  bool memory = false;                     // draws into its selected bitmap
  std::shared_ptr<PixelSurface> surface;   // drawing target; null for a memory space without bitmap
  BitmapRecord* bitmap = nullptr;
  ColourMode colourMode = ColourMode::index;
  LONG colour = 0;         // as set, in the colour mode
  uint32_t colourRgb = 0;  // the colour resolved to 0x00RRGGBB
  LONG mix = FM_OVERPAINT;
  POINTL position{0, 0};
  ARCPARAMS arcParams{1, 1, 0, 0};
};

// Every handle issued and not yet released. The mutex also guards the links between records
// (bitmap selection, a context's space count), which different threads may change.
struct GpiHandleTable {
  std::mutex mutex;
  std::unordered_map<DeviceContextRecord*, std::unique_ptr<DeviceContextRecord>> contexts;
  std::unordered_map<PresentationSpaceRecord*, std::unique_ptr<PresentationSpaceRecord>> spaces;
  std::unordered_map<BitmapRecord*, std::unique_ptr<BitmapRecord>> bitmaps;
};

// Adds a record to its map of live handles and returns the handle; the table's mutex must be
// held.
template <class Record>
Record* AddHandleLocked(std::unordered_map<Record*, std::unique_ptr<Record>>& live,
                        std::unique_ptr<Record> record) {
  Record* handle = record.get();
  live.emplace(handle, std::move(record));
  return handle;
}

// The one table. It is never destroyed, so threads still drawing while the process ends
// do not meet a destroyed table.
GpiHandleTable& GpiHandles();

// The record of a live handle, or null. The lock is held only for the look-up: a presentation
// space is used by one thread at a time, so its drawing state needs no further guard.
PresentationSpaceRecord* FindSpace(HPS ps);

// Resolves a colour given in the space's mode to 0x00RRGGBB; false when out of range.
bool ResolveColour(const PresentationSpaceRecord& space, LONG colour, uint32_t* rgb);

// Runs draw on a packed surface (the caller holds its lock) through a copy of its pixels in
// words, the layout every drawing routine writes, and packs back the rectangle draw returns.
// Nothing is drawn when the copy cannot be allocated.
RECTL DrawPackedThroughWords(PixelSurface& packed, const std::function<RECTL(PixelSurface&)>& draw);

// Runs draw(surface) under the surface's lock; draw returns the rectangle it changed.
// Listeners hear of a non-empty change after the lock is released.
template <class Draw>
void DrawLocked(PixelSurface& surface, Draw draw) {
  RECTL changed;
  {
    std::lock_guard<std::mutex> guard(surface.mutex());
    changed = surface.layout() == PixelSurface::Layout::words
                  ? draw(surface)
                  : DrawPackedThroughWords(surface, draw);
  }
  if (changed.xRight > changed.xLeft && changed.yTop > changed.yBottom) {
    surface.notifyChanged(changed);
  }
}
