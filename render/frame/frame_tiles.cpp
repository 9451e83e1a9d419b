#include "render/frame/frame_tiles.h"

#include <cstdlib>
#include <cstring>

#include "platform/dos/memory_failure.h"
#include "render/frame/display_surface.h"

TileMarks FrameTiles;

namespace {

size_t tileCapacity = 0;

}  // namespace

void FitFrameTiles() {
  const int32_t columns = BufferWidth / TileWidth;
  const int32_t rows = BufferHeight / TileRows;
  if (FrameTiles.marks && columns == FrameTiles.columns && rows == FrameTiles.rows) return;
  const size_t needed = static_cast<size_t>(columns) * rows;
  if (needed > tileCapacity) {
    std::free(FrameTiles.marks);
    FrameTiles.marks = static_cast<uint8_t*>(std::malloc(needed));
    if (!FrameTiles.marks) FailForMemory();
    tileCapacity = needed;
  }
  std::memset(FrameTiles.marks, 0, needed);
  FrameTiles.columns = columns;
  FrameTiles.rows = rows;
}
