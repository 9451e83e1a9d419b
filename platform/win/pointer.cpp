/*
 * Copies the pointer position kept in the core to the caller, under the core lock.
 */
#include "platform/win/pointer.h"

#include "platform/win/win_core.h"

BOOL WinQueryPointerPos(HWND desktop, POINTL* position) {
  if (desktop != HWND_DESKTOP || !position) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> guard(Core().lock);
  *position = Core().pointer.position;
  return 1;
}
