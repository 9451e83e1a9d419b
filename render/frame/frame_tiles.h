// The frame buffer in tiles of TileWidth x TileRows pixels, each marked when any of its pixels
// may differ from the clear value. The clear, the conversion and the presentation touch marked
// tiles only: most of a scene's bounding box is background.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t TileWidth = 16;
inline constexpr int32_t TileRows = 8;

// One mark per tile, row after row of tiles, tile row 0 at the bottom.
struct TileMarks {
  uint8_t* marks = nullptr;
  int32_t columns = 0;
  int32_t rows = 0;
};

// Makes the marks fit a buffer of width x height (multiples of 32, so tiles never overhang
// it), growing their room (*capacity marks) when needed; a new size starts with every tile
// unmarked (the buffer is then cleared whole).
void FitFrameTiles(TileMarks* tiles, size_t* capacity, int32_t width, int32_t height);

// Marks the tiles that the pixels left <= x < right, bottom <= y < top (inside the buffer, not
// empty) touch.
inline void MarkTiles(const TileMarks& tiles, int32_t left, int32_t bottom, int32_t right,
                      int32_t top) {
  // Unsigned, as every coordinate here is 0 or more: the divisions become plain shifts.
  const uint32_t firstColumn = static_cast<uint32_t>(left) / TileWidth;
  const uint32_t lastColumn = static_cast<uint32_t>(right - 1) / TileWidth;
  const uint32_t firstRow = static_cast<uint32_t>(bottom) / TileRows;
  const uint32_t lastRow = static_cast<uint32_t>(top - 1) / TileRows;
  if (right - left <= TileWidth && top - bottom <= TileRows) {
    // A splat no larger than a tile touches at most the four tiles of its corners.
    uint8_t* low = tiles.marks + static_cast<size_t>(firstRow) * tiles.columns;
    uint8_t* high = tiles.marks + static_cast<size_t>(lastRow) * tiles.columns;
    low[firstColumn] = 1;
    low[lastColumn] = 1;
    high[firstColumn] = 1;
    high[lastColumn] = 1;
    return;
  }
  for (uint32_t row = firstRow; row <= lastRow; ++row) {
    uint8_t* marks = tiles.marks + static_cast<size_t>(row) * tiles.columns;
    for (uint32_t column = firstColumn; column <= lastColumn; ++column) marks[column] = 1;
  }
}
