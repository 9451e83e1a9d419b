/*
 * Sizes the array of tile marks to the frame buffer, reusing its block while the grid fits.
 */
#include "render/frame/frame_tiles.h"

#include <cstdlib>
#include <cstring>

#include "platform/dos/memory_failure.h"

void FitFrameTiles(TileMarks* tiles, size_t* capacity, int32_t width, int32_t height) {
  const int32_t columns = width / TileWidth;
  const int32_t rows = height / TileRows;
  // An unchanged grid keeps its marks, which the partial clear still has to read.
  if (tiles->marks && columns == tiles->columns && rows == tiles->rows) return;
  const size_t needed = static_cast<size_t>(columns) * rows;
  if (needed > *capacity) {
    std::free(tiles->marks);
    tiles->marks = static_cast<uint8_t*>(std::malloc(needed));
    if (!tiles->marks) FailForMemory();
    *capacity = needed;
  }
  // Old marks belong to another grid; 640 x 480 pixels gives 40 * 60 = 2400 to reset.
  std::memset(tiles->marks, 0, needed);
  tiles->columns = columns;
  tiles->rows = rows;
}
