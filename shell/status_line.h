// The status line: dialog 600 along the bottom of the main client window, with four text
// fields (items 601 to 604).
#pragma once

#include "platform/types.h"

// The status line dialog, set by whoever loads it; null before.
extern HWND StatusLineWindow;

// Sets the text of field index (item 601 + index for index 1, 2 or 3, else item 601) in the
// dialog, or in StatusLineWindow when dialog is null. Any thread; never waits for the window
// thread. Returns the window services' result: non-zero when the text was set, 0 when there is
// no such dialog or field (also when there is no status line at all).
int SetStatusText(HWND dialog, const char* text, int index);

// The status line's dialog procedure: shown and activated at WM_INITDLG, dismissed by
// command 1, positions taken as requested.
MRESULT StatusDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2);
