/*
 * Both calls look the item up by its id under the dialog and pass it to the window text functions;
 * a missing item gives 0.
 */
#include "platform/win/dialogs.h"
#include "platform/win/window_tree.h"

BOOL WinSetDlgItemText(HWND dialog, ULONG id, const char* text) {
  HWND item = WinWindowFromID(dialog, id);
  return item ? WinSetWindowText(item, text) : 0;
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG length, char* buffer) {
  HWND item = WinWindowFromID(dialog, id);
  if (!item) {
    if (buffer && length > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, length, buffer));
}
