// Dialogs made from templates (see resource_templates.h): modeless and modal, their items and
// the default dialog procedure.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Results of WinDlgBox besides the dismissal values.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

// Makes dialog id of the module with parent and owner and the procedure, sends it WM_INITDLG
// (param2: createParams) and returns it without waiting. Visible when the template says so.
// Null when there is no such template, parent or owner.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                void* createParams);
// Runs a modal loop on the dialog until WinDismissDlg; every other message of the thread keeps
// being dispatched meanwhile. Returns the dismissal result. A WM_QUIT that arrives ends the
// loop with DID_ERROR and is posted again for the caller's loop.
ULONG WinProcessDlg(HWND dialog);
// WinLoadDlg, WinProcessDlg and destruction in one: the modal dialog. DID_ERROR on failure.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                void* createParams);
// Hides the dialog and ends its modal loop with the result.
BOOL WinDismissDlg(HWND dialog, ULONG result);
// Default dialog processing: WM_COMMAND dismisses with the command id, WM_CLOSE with
// DID_CANCEL; the rest as WinDefWindowProc.
MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2);

// Sets an item's text. Any thread; never waits for the dialog's thread. Null text counts as
// empty. False when the dialog or the item does not exist.
BOOL WinSetDlgItemText(HWND dialog, ULONG id, const char* text);
// Copies at most length - 1 characters of the item's text and a terminating zero into buffer;
// returns the characters copied (0, with an empty buffer, for an unknown dialog or item).
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG length, char* buffer);

// Pixels per dialog unit of a font in the installed host, in sixteenths (so a unit of 1.5
// pixels is exact): a quarter of the font's average character width across, an eighth of its
// height up. Null: the default dialog font.
struct DialogUnits {
  LONG xSixteenths;
  LONG ySixteenths;
};
DialogUnits DialogUnitsOfFont(const char* font);
