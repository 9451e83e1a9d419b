// Basic types of the platform layer: handles, points, rectangles and message parameters.
// Every handle is a pointer to an opaque record of the service that issues it, so handles of
// different kinds cannot be mixed up; a null handle means "none".
#pragma once

#include <cstdint>

using BOOL = int32_t;   // 0 false, non-zero true
using LONG = int32_t;
using ULONG = uint32_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using BYTE = uint8_t;
using APIRET = uint32_t;  // control-program result: 0 done, else an error code

struct AnchorBlockRecord;
struct MessageQueueRecord;
struct WindowRecord;
struct PresentationSpaceRecord;
struct DeviceContextRecord;
struct BitmapRecord;
struct EventSemaphoreRecord;
struct MutexSemaphoreRecord;

using HAB = AnchorBlockRecord*;
using HMQ = MessageQueueRecord*;
using HWND = WindowRecord*;  // windows, dialogs, menus and the help instance
using HPS = PresentationSpaceRecord*;
using HDC = DeviceContextRecord*;
using HBITMAP = BitmapRecord*;
using HEV = EventSemaphoreRecord*;
using HMTX = MutexSemaphoreRecord*;

// Message parameters and results carry integers or pointers.
using MPARAM = intptr_t;
using MRESULT = intptr_t;

// A point and a rectangle in pixels; origin at the lower-left corner, y upwards.
// A rectangle's right and top edges are exclusive.
struct POINTL {
  LONG x;
  LONG y;
};

struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};

// Window procedure: (window, message id, first parameter, second parameter).
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);
