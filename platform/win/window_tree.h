// Window classes and the window tree: creation, destruction, geometry, texts and point mapping.
// Geometry is in pixels relative to the parent's lower-left corner, y upwards.
#pragma once

#include <memory>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"
#include "platform/win/win_types.h"

// Window position record of WinSetWindowPos, WinQueryWindowPos and WM_ADJUSTWINDOWPOS.
struct SWP {
  ULONG flags;  // SWP_*
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  HWND behind;  // HWND_TOP, HWND_BOTTOM or a sibling
  HWND window;
};

constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_ACTIVATE = 0x0020;
constexpr ULONG SWP_MINIMIZE = 0x0040;
constexpr ULONG SWP_MAXIMIZE = 0x0080;
constexpr ULONG SWP_RESTORE = 0x0100;

// Registers (or replaces) a class. windowWords must be 0: windows carry no extra data.
[[nodiscard]] BOOL WinRegisterClass(HAB hab, const char* className, PFNWP procedure,
                                    ULONG classStyle, ULONG windowWords);

// Creates a window of a registered class, owned by the calling thread (which needs a message
// queue). The procedure receives WM_CREATE (param1: control data) before this returns; a
// non-zero answer destroys the window again and the call fails. Null on failure.
HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style,
                     LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND behind, ULONG id,
                     void* controlData, void* presentationParameters);
// Destroys the window and its descendants (WM_DESTROY to each, parent first). Only the thread
// that owns the window may destroy it.
BOOL WinDestroyWindow(HWND window);
BOOL WinIsWindow(HAB hab, HWND window);

// The largest width and height of a window whose pixels the services keep whole (a quarter of
// a gigabyte); a larger window keeps and shows only this much of them.
constexpr LONG LargestWindowSide = 8192;

// Changes position, size, visibility, minimised state or activation, as flags say. Frames and
// dialogs get WM_ADJUSTWINDOWPOS first; a size change sends WM_SIZE.
BOOL WinSetWindowPos(HWND window, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
// The window's position and size; flags hold SWP_MINIMIZE or SWP_MAXIMIZE and SWP_SHOW when
// they apply. A minimised window reports the placement it will be restored to.
[[nodiscard]] BOOL WinQueryWindowPos(HWND window, SWP* position);
BOOL WinShowWindow(HWND window, BOOL show);
BOOL WinIsWindowVisible(HWND window);
// The client rectangle: (0, 0) to (cx, cy). Any thread; never waits for the window's thread.
[[nodiscard]] BOOL WinQueryWindowRect(HWND window, RECTL* rect);
// Maps points from one window's coordinates to another's (HWND_DESKTOP for the screen).
BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count);

// The child of parent with the id, or null.
HWND WinWindowFromID(HWND parent, ULONG id);
// Relations: the parent (null at the top level), the owner.
HWND WinQueryWindowParent(HWND window);
HWND WinQueryWindowOwner(HWND window);
ULONG WinQueryWindowID(HWND window);

// Any thread; never waits for the window's thread. Null text counts as empty.
BOOL WinSetWindowText(HWND window, const char* text);
// Copies at most length - 1 characters and a terminating zero; returns the characters copied.
LONG WinQueryWindowText(HWND window, LONG length, char* buffer);

// The window's own pixels, made on first use and kept at the window's size.
std::shared_ptr<PixelSurface> WinQueryWindowSurface(HWND window);
