/*
 * Writes the status line's texts and answers the few messages its dialog treats in its own way.
 */
#include "shell/status_line.h"

#include "platform/win/win.h"

HWND StatusLineWindow = nullptr;

int SetStatusText(HWND dialog, const char* text, int index) {
  HWND target = dialog ? dialog : StatusLineWindow;
  if (!target) return 0;
  // Index 2 gives item 603; 0, 7 and -1 all give 601.
  const ULONG item = 601 + ((index >= 1 && index <= 3) ? index : 0);
  return WinSetDlgItemText(target, item, text);
}

MRESULT StatusDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_INITDLG:
      // Without SWP_MOVE and SWP_SIZE the four zeros are ignored.
      WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(param1) == DID_OK) {
        WinDismissDlg(dialog, 1);
        return 0;
      }
      break;
    case WM_ADJUSTWINDOWPOS:
      return 0;
    default:
      break;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}
