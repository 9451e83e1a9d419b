/*
 * Opens and closes the device contexts that presentation spaces are associated with. Both open
 * calls fill in a record privately and then hand it to Register, which puts it in the shared
 * table; from then on the table owns it and the handle is the record's address.
 */
#include "platform/gpi/device_context.h"

#include <cctype>

#include "platform/gpi/gpi_records.h"

namespace {

bool IsDisplayName(const char* name) {
  const char* display = "display";
  // A shorter name stops the loop at its own terminator, which matches no letter, so nothing past
  // its end is read; a longer one such as "displays" fails the final test.
  for (; *display != '\0'; ++name, ++display) {
    if (std::tolower(static_cast<unsigned char>(*name)) != *display) return false;
  }
  return *name == '\0';
}

HDC Register(std::unique_ptr<DeviceContextRecord> record) {
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  return AddHandleLocked(handles.contexts, std::move(record));
}

}  // namespace

HDC DevOpenDC(HAB, LONG type, const char*, LONG count, const DEVOPENSTRUC* data,
              HDC compatible) {
  if (type != OD_MEMORY || count < 0 || count > 4) return nullptr;
  if (count > 0 && data == nullptr) return nullptr;
  if (count > 0 && data->deviceName != nullptr && !IsDisplayName(data->deviceName)) {
    return nullptr;
  }
  // The mutex is released at the end of this block, because Register locks it again and a
  // std::mutex cannot be locked twice by one thread.
  if (compatible != nullptr) {
    GpiHandleTable& handles = GpiHandles();
    std::lock_guard<std::mutex> guard(handles.mutex);
    if (handles.contexts.count(compatible) == 0) return nullptr;
  }
  auto record = std::make_unique<DeviceContextRecord>();
  record->kind = DeviceKind::memory;
  return Register(std::move(record));
}

HDC DevOpenSurfaceDC(std::shared_ptr<PixelSurface> surface) {
  if (!surface) return nullptr;
  auto record = std::make_unique<DeviceContextRecord>();
  record->kind = DeviceKind::surface;
  record->surface = std::move(surface);
  return Register(std::move(record));
}

BOOL DevCloseDC(HDC dc) {
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  auto found = dc != nullptr ? handles.contexts.find(dc) : handles.contexts.end();
  // The count is tested and the record erased under one lock, so the count cannot change in
  // between. Erasing also drops the context's share of its surface.
  if (found == handles.contexts.end() || found->second->spaceCount > 0) return 0;
  handles.contexts.erase(found);
  return 1;
}
