#include "platform/gpi/gpi_records.h"

GpiHandleTable& GpiHandles() {
  static GpiHandleTable* table = new GpiHandleTable;
  return *table;
}

PresentationSpaceRecord* FindSpace(HPS ps) {
  if (ps == nullptr) return nullptr;
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  return handles.spaces.count(ps) != 0 ? ps : nullptr;
}
