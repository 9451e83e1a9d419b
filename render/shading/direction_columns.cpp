/*
 * Keeps one shared block with the direction table split into x, y and z columns, refilled only
 * when the table's size changes, so pointers handed out earlier die at the next refill.
 */
#include "render/shading/direction_columns.h"

#include <cstdlib>

#include "geom/normal_directions.h"
#include "platform/dos/memory_failure.h"

namespace {

float* columns = nullptr;
// Differs from a count of zero or more, so the first call fills the columns.
int32_t columnCount = -1;

}  // namespace

DirectionColumns TakeDirectionColumns() {
  const int32_t count = DirectionCount();
  if (count != columnCount) {
    std::free(columns);
    // One spare vector's width at the end of each column: the vector shading reads whole
    // vectors.
    const size_t room = static_cast<size_t>(count) + 16;
    columns = static_cast<float*>(std::calloc(3 * room, sizeof(float)));
    if (!columns) FailForMemory();
    for (int32_t i = 0; i < count; ++i) {
      const Vec3 d = DirectionAt(i);
      columns[i] = d.x;
      columns[room + i] = d.y;
      columns[2 * room + i] = d.z;
    }
    columnCount = count;
  }
  const size_t room = static_cast<size_t>(count) + 16;
  return DirectionColumns{columns, columns + room, columns + 2 * room, count};
}
