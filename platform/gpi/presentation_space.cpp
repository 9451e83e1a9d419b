/*
 * Creates, registers and destroys the handles that drawing goes through, and reads single pixels
 * back from their surfaces. Both creators fill a record and move it into the shared handle table
 * under the table's mutex, one taking its surface from a device context and the other from the
 * caller. A space made on a context raises that context's spaceCount, and destroying the space
 * lowers it again. Reading a pixel takes the surface's own mutex.
 */
#include "platform/gpi/presentation_space.h"

#include "platform/gpi/gpi_records.h"
#include "platform/gpi/gpi_results.h"

namespace {

constexpr ULONG kKnownOptions = PU_PELS | GPIT_MICRO | GPIA_ASSOC;
constexpr ULONG kRequiredOptions = PU_PELS | GPIA_ASSOC;

HPS Register(std::unique_ptr<PresentationSpaceRecord> record) {
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  return AddHandleLocked(handles.spaces, std::move(record));
}

}  // namespace

HPS GpiCreatePS(HAB, HDC dc, const SIZEL* size, ULONG options) {
  // 0x4008 and 0x5008 pass; 0x1008 fails for want of PU_PELS, and 0x4009 for its unknown bit
  // 0x0001.
  if ((options & ~kKnownOptions) != 0 || (options & kRequiredOptions) != kRequiredOptions) {
    return nullptr;
  }
  if (size != nullptr && (size->cx < 0 || size->cy < 0)) return nullptr;
  if (dc == nullptr) return nullptr;
  auto record = std::make_unique<PresentationSpaceRecord>();
  GpiHandleTable& handles = GpiHandles();
  // One lock spans the check of the context, the count and the registration. Register cannot be
  // used here, as it would lock the same mutex again.
  std::lock_guard<std::mutex> guard(handles.mutex);
  if (handles.contexts.count(dc) == 0) return nullptr;
  record->context = dc;
  record->memory = dc->kind == DeviceKind::memory;
  record->surface = dc->surface;
  dc->spaceCount += 1;
  return AddHandleLocked(handles.spaces, std::move(record));
}

HPS GpiCreateSurfacePS(std::shared_ptr<PixelSurface> surface) {
  if (!surface) return nullptr;
  auto record = std::make_unique<PresentationSpaceRecord>();
  record->surface = std::move(surface);
  return Register(std::move(record));
}

BOOL GpiDestroyPS(HPS ps) {
  std::unique_ptr<PresentationSpaceRecord> destroyed;
  {
    GpiHandleTable& handles = GpiHandles();
    std::lock_guard<std::mutex> guard(handles.mutex);
    auto found = ps != nullptr ? handles.spaces.find(ps) : handles.spaces.end();
    if (found == handles.spaces.end()) return 0;
    if (ps->bitmap != nullptr) ps->bitmap->selectedIn = nullptr;
    if (ps->context != nullptr) ps->context->spaceCount -= 1;
    destroyed = std::move(found->second);
    handles.spaces.erase(found);
  }
  // The record, and with it possibly the last reference to a surface, goes outside the lock.
  return 1;
}

std::shared_ptr<PixelSurface> GpiQuerySurface(HPS ps) {
  PresentationSpaceRecord* space = FindSpace(ps);
  return space != nullptr ? space->surface : nullptr;
}

LONG GpiQueryPel(HPS ps, const POINTL* point) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || point == nullptr || !space->surface) return GPI_ALTERROR;
  PixelSurface& surface = *space->surface;
  // contains and pixel need one unbroken lock, or a resize between them could leave the point
  // outside the rows.
  std::lock_guard<std::mutex> guard(surface.mutex());
  if (!surface.contains(point->x, point->y)) return GPI_ALTERROR;
  return static_cast<LONG>(surface.pixel(point->x, point->y) & 0x00FFFFFF);
}
