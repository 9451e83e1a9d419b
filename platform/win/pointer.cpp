#include "platform/win/pointer.h"

#include "platform/win/win_core.h"

BOOL WinQueryPointerPos(HWND desktop, POINTL* position) {
  if (desktop != HWND_DESKTOP || !position) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  *position = CurrentHost().pointerPosition();
  return 1;
}
