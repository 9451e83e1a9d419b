#include "tools/mouse_dispatch.h"

#include <mutex>

#include "geom/view_lock.h"

// No tool exists yet: every event is taken and ignored under the lock that will guard them.
int32_t DispatchMouseEvent(HWND, HPS, int32_t, int32_t, int32_t, int32_t) {
  std::lock_guard<std::mutex> guard(ViewLock());
  return 0;
}

int32_t RepaintTools(HWND, HPS) {
  std::lock_guard<std::mutex> guard(ViewLock());
  return 0;
}
