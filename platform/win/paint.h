// Invalidation and painting, and the presentation spaces that draw into a window's own pixels.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Marks the whole window (region null; no other regions exist) as needing WM_PAINT, and with
// includeChildren its descendants too. HWND_DESKTOP invalidates every window. Any thread.
BOOL WinInvalidateRegion(HWND window, HRGN region, BOOL includeChildren);
// The same for a rectangle in window coordinates (null: the whole window).
BOOL WinInvalidateRect(HWND window, const RECTL* rect, BOOL includeChildren);
// Marks the window as painted.
BOOL WinValidateRect(HWND window, const RECTL* rect, BOOL includeChildren);

// Starts painting: the window counts as painted from now on. With ps null, returns a new
// presentation space on the window's pixels that WinEndPaint destroys; otherwise returns ps.
// update (may be null) receives the invalid rectangle. Null on failure.
HPS WinBeginPaint(HWND window, HPS ps, RECTL* update);
BOOL WinEndPaint(HPS ps);

// The window's device context on its own pixels (the same one on every call); graphics
// presentation spaces created on it draw into the window. Null on failure.
HDC WinOpenWindowDC(HWND window);
// A presentation space drawing into the window's pixels, for any thread; release it with
// WinReleasePS. Null on failure.
HPS WinGetPS(HWND window);
// Releases a space from WinGetPS; false for any other handle.
BOOL WinReleasePS(HPS ps);

// Palettes do not exist here (colours are always direct): no effect, returns 0.
LONG WinRealizePalette(HWND window, HPS ps, ULONG* changed = nullptr);
