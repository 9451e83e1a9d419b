// Device contexts: the memory context that holds off-screen bitmaps, and the context of a
// pixel surface (a window's own pixels) that the window services open for a window.
#pragma once

#include <memory>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

// The only device type DevOpenDC opens.
inline constexpr LONG OD_MEMORY = 1;

// The data items of DevOpenDC, read in this order up to its count argument (0 to 4); a null
// item means the default. The only device is the display.
struct DEVOPENSTRUC {
  const char* deviceName;      // "Display" (any letter case) or null
  const char* logicalAddress;  // not used
  const void* deviceData;      // not used
  const char* dataType;        // not used
};

// Opens a memory device context. type must be OD_MEMORY; token ("*" for the defaults) is not
// used; count is 0 to 4 and data must hold that many items; compatible is null or an open
// context. The anchor block is not examined. Returns null on a bad argument.
HDC DevOpenDC(HAB hab, LONG type, const char* token, LONG count, const DEVOPENSTRUC* data,
              HDC compatible);

// Closes a context. Fails (0) for an unknown handle and while presentation spaces are
// still associated with it: destroy them first.
BOOL DevCloseDC(HDC dc);

// Opens the context of a surface: a presentation space created on it draws into the surface.
// The context shares ownership of the surface. Returns null for a null surface.
HDC DevOpenSurfaceDC(std::shared_ptr<PixelSurface> surface);
