// Timers: WM_TIMER for a window, delivered on the thread that owns the window.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Starts (or restarts) timer id (not 0) of the window with the period in milliseconds (0 counts
// as 1). Any thread may start it, with any live anchor block. The window's thread receives
// WM_TIMER (param1: the id) each time the period has passed since the last delivery; missed
// ticks are not caught up. Returns the id, 0 on failure.
ULONG WinStartTimer(HAB hab, HWND window, ULONG id, ULONG period);
BOOL WinStopTimer(HAB hab, HWND window, ULONG id);
