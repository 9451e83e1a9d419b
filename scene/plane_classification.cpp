/*
 * Finds a plane's surface voxels in two steps. Densities first become marks of 0 or 1 with a flag
 * per row, then three neighbouring planes of marks are combined to pick the solid voxels with an
 * empty face neighbour. The row flags let the second step pass over empty rows.
 */
#include "scene/plane_classification.h"

#include <cstring>

void MarkSolid(const uint8_t* densities, int32_t sizeX, int32_t sizeY, int32_t threshold, uint8_t* marks,
               uint8_t* rowSolid) {
  const int64_t count = int64_t{sizeX} * sizeY;
  // These thresholds are settled here because the loop compares bytes: 256 cast to a byte would be
  // 0 and make everything solid instead of nothing.
  if (threshold <= 0 || threshold > 255) {
    const uint8_t all = threshold <= 0 ? 1 : 0;
    std::memset(marks, all, static_cast<size_t>(count));
    std::memset(rowSolid, all, static_cast<size_t>(sizeY));
    return;
  }
  const uint8_t lowest = static_cast<uint8_t>(threshold);
  for (int32_t y = 0; y < sizeY; ++y) {
    const uint8_t* d = densities + int64_t{y} * sizeX;
    uint8_t* m = marks + int64_t{y} * sizeX;
    uint8_t any = 0;
    for (int32_t x = 0; x < sizeX; ++x) {
      const uint8_t solid = d[x] >= lowest ? 1 : 0;
      m[x] = solid;
      any |= solid;
    }
    rowSolid[y] = any;
  }
}

int32_t FindSurfaceVoxels(const uint8_t* previous, const uint8_t* current, const uint8_t* next,
                          const uint8_t* rowSolid, int32_t sizeX, int32_t sizeY, uint8_t* surface,
                          int32_t* rowSurface) {
  const int64_t row = sizeX;
  int32_t count = 0;
  // Leaving out the outermost rows and columns keeps every neighbour read inside the plane;
  // rowSurface is not written for those rows.
  for (int32_t y = 1; y <= sizeY - 2; ++y) {
    rowSurface[y] = 0;
    // The row's surface bytes keep their old contents here, so rowSurface must be consulted before
    // reading them.
    if (rowSolid[y] == 0) continue;
    const int64_t start = y * row;
    const uint8_t* p = previous + start;
    const uint8_t* c = current + start;
    const uint8_t* n = next + start;
    uint8_t* s = surface + start;
    uint32_t rowCount = 0;
    // With marks of 0 and 1, the product of the six face neighbours is 0 exactly when one
    // of them is empty.
    for (int32_t x = 1; x <= sizeX - 2; ++x) {
      const uint8_t enclosed = c[x - 1] & c[x + 1] & c[x - row] & c[x + row] & p[x] & n[x];
      // A solid voxel with six solid neighbours gives 1 & (1 ^ 1) = 0; with one of them empty, 1 &
      // (0 ^ 1) = 1.
      const uint8_t onSurface = c[x] & (enclosed ^ 1);
      s[x] = onSurface;
      rowCount += onSurface;
    }
    rowSurface[y] = static_cast<int32_t>(rowCount);
    count += static_cast<int32_t>(rowCount);
  }
  return count;
}
