// Copying pixels from one presentation space's surface to another's.
#pragma once

#include "platform/types.h"

// The raster operation of GpiBitBlt: the source replaces the target.
inline constexpr LONG ROP_SRCCOPY = 1;
// Option of GpiBitBlt: how eliminated pixels would combine when shrinking. Blits never
// scale, so every option value has the same effect.
inline constexpr ULONG BBO_IGNORE = 0x0010;

// Copies a rectangle of the source's surface into the target's. points holds three points:
// the target's lower-left corner, its upper-right corner (exclusive) and the source's lower-left
// corner. The copy is never scaled: the target rectangle's size is the size copied. It is
// clipped at the target's and the source's edges; both may be the same surface, even
// overlapping. Listeners of the target hear of the changed rectangle after the locks are
// released. An empty rectangle copies nothing. GPI_OK, or GPI_ERROR for a count other than 3,
// null points, a raster operation other than ROP_SRCCOPY, a space without a surface or an
// unknown handle.
LONG GpiBitBlt(HPS target, HPS source, LONG count, const POINTL* points, LONG rop,
               ULONG options);
