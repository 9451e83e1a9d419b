// The conversion of one row segment, in the plain way, the AVX2 way and the AVX-512 way; all
// write the same bytes.
#pragma once

#include <cstdint>

#include "render/conversion/conversion.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/frame_tiles.h"

// Converts count pixels (count > 0) from source into picture (3 bytes each: exactly 3 x count
// bytes are written) and the first windowCount of them (0 <= windowCount <= count) into window
// (0x00RRGGBB). A null picture: the window alone, only its windowCount pixels read. Unless
// changed is null, changed[g] is set to 1 for each group g of TileWidth window pixels (pixels
// g x TileWidth onwards) where a pixel written differs from the one it overwrote; other entries
// are left as they were.
using RowConverter = void (*)(const FramePixel* source, int32_t count, uint8_t* picture,
                              uint32_t* window, int32_t windowCount,
                              const ConversionTables& tables, uint8_t* changed);

void ConvertRowPlain(const FramePixel* source, int32_t count, uint8_t* picture, uint32_t* window,
                     int32_t windowCount, const ConversionTables& tables, uint8_t* changed);
// Each needs tables.flat; null where the build lacks the way or the pass does not take it.
RowConverter Avx512RowConverter();
RowConverter Avx2RowConverter();
// The converter of the vector way the pass takes, which needs tables.flat, or null for the
// plain way.
RowConverter VectorRowConverter();
