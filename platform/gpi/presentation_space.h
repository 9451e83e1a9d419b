// Presentation spaces: the drawing state (target surface, colour mode and colour, mix, current
// position, arc parameters) through which everything is drawn. A presentation space is used
// by one thread at a time; several of them may draw into one surface from different threads.
#pragma once

#include <memory>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

// Options of GpiCreatePS. Units are always pels; the three flags together are 0x5008.
inline constexpr ULONG PU_PELS = 0x4000;
inline constexpr ULONG GPIT_NORMAL = 0x0000;
inline constexpr ULONG GPIT_MICRO = 0x1000;
inline constexpr ULONG GPIA_ASSOC = 0x0008;

// Creates a presentation space associated with an open device context. options must contain
// PU_PELS and GPIA_ASSOC and may contain GPIT_MICRO; no other bits. size may be null or hold
// non-negative values (0 x 0: the size of the device). On a memory context the space draws into
// the bitmap selected into it (none at first); on a surface context into that surface.
// The new space is in index colour mode with the standard table, colour 0, mix FM_OVERPAINT,
// current position (0, 0). Returns null on a bad argument.
HPS GpiCreatePS(HAB hab, HDC dc, const SIZEL* size, ULONG options);

// Destroys a presentation space, deselecting its bitmap. 0 for an unknown handle.
BOOL GpiDestroyPS(HPS ps);

// Creates a presentation space drawing into the surface, with no device context of its own
// (the window services hand these out for windows). Null for a null surface.
HPS GpiCreateSurfacePS(std::shared_ptr<PixelSurface> surface);

// The surface the space currently draws into: a window's surface, the pixels of the bitmap
// selected into a memory space, or null (memory space without a bitmap, unknown handle).
std::shared_ptr<PixelSurface> GpiQuerySurface(HPS ps);

// The 0x00RRGGBB colour of the pixel at the point, whatever the space's colour mode.
// GPI_ALTERROR for a point outside the surface, a null point, no surface or an unknown handle.
LONG GpiQueryPel(HPS ps, const POINTL* point);
