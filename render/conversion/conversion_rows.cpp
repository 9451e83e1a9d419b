/*
 * Converts a row segment pixel by pixel through the tables by id, needing no flat copy, and picks
 * the vector converter where there is one.
 */
#include "render/conversion/conversion_rows.h"

#include <algorithm>
#include <cstring>

void ConvertRowPlain(const FramePixel* source, int32_t count, uint8_t* picture, uint32_t* window,
                     int32_t windowCount, const ConversionTables& tables, uint8_t* changed) {
  const ShadeTable* const* byId = tables.byId;
  auto colourAt = [&](int32_t x) {
    // The top byte is the id and the rest the index: 0x05000010 reads entry 16 of table 5.
    const uint32_t ref = source[x].shadeRef;
    return byId[ref >> 24][ref & 0xFFFFFFu];
  };
  auto show = [&](int32_t x, int32_t colour) {
    const uint32_t pixel = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    if (changed && window[x] != pixel) changed[x / TileWidth] = 1;
    window[x] = pixel;
  };
  if (!picture) {
    for (int32_t x = 0; x < windowCount; ++x) show(x, colourAt(x));
    return;
  }
  // Four bytes per pixel but the last: the fourth byte is overwritten by the next pixel.
  const int32_t last = count - 1;
  // The last pixel is left out, as its four-byte store would run past the segment. With count 16
  // and windowCount 10, the loops take 10 and 5 pixels.
  const int32_t shown = std::min(windowCount, last);
  int32_t x = 0;
  for (; x < shown; ++x) {
    const int32_t colour = colourAt(x);
    std::memcpy(picture + 3 * x, &colour, 4);
    show(x, colour);
  }
  for (; x < last; ++x) {
    const int32_t colour = colourAt(x);
    std::memcpy(picture + 3 * x, &colour, 4);
  }
  const int32_t colour = colourAt(last);
  std::memcpy(picture + 3 * last, &colour, 3);
  // Only a window as long as the segment includes the last pixel.
  if (windowCount == count) show(last, colour);
}

RowConverter VectorRowConverter() {
  if (const RowConverter wide = Avx512RowConverter()) return wide;
  return Avx2RowConverter();
}
