#include "scene/volume_smoothing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// n / 30 for the sums the filter forms (at most 30 * 255, so 16 bits hold them), as the high
// half of a 16 x 16-bit product and a shift, which vector units do in one step.
constexpr uint16_t DivideBy30(uint16_t n) {
  const uint16_t high = static_cast<uint16_t>((uint32_t{n} * 34953u) >> 16);
  return static_cast<uint16_t>(high >> 4);
}

constexpr bool DivisionExactForAllSums() {
  for (uint16_t n = 0; n <= 30 * 255; ++n)
    if (DivideBy30(n) != n / 30) return false;
  return true;
}
static_assert(DivisionExactForAllSums());

// The voxels the filter computes: columns x0..x1, rows y0..y1, planes z0..z1 (inclusive).
struct Region {
  int32_t x0, x1, y0, y1, z0, z1;
};

bool RowIsZero(const uint8_t* row, int32_t sizeX) {
  uint8_t any = 0;
  for (int32_t x = 0; x < sizeX; ++x) any |= row[x];
  return any == 0;
}

// The output voxels that can be non-zero: those off the faces whose 3 x 3 x 3 neighbourhood
// holds a non-zero input voxel, as the bounding box of the non-zero input widened by one.
// False when the input is all zero.
bool FilteredRegion(const uint8_t* input, int32_t sizeX, int32_t sizeY, int32_t sizeZ, Region* region) {
  Region box{sizeX, -1, sizeY, -1, sizeZ, -1};
  for (int32_t z = 0; z < sizeZ; ++z) {
    for (int32_t y = 0; y < sizeY; ++y) {
      const uint8_t* row = input + (int64_t{z} * sizeY + y) * sizeX;
      if (RowIsZero(row, sizeX)) continue;
      int32_t first = 0;
      while (row[first] == 0) ++first;
      int32_t last = sizeX - 1;
      while (row[last] == 0) --last;
      box = Region{std::min(box.x0, first), std::max(box.x1, last), std::min(box.y0, y),
                   std::max(box.y1, y), std::min(box.z0, z), std::max(box.z1, z)};
    }
  }
  if (box.x1 < 0) return false;
  *region = Region{std::max(1, box.x0 - 1), std::min(sizeX - 2, box.x1 + 1), std::max(1, box.y0 - 1),
                   std::min(sizeY - 2, box.y1 + 1), std::max(1, box.z0 - 1), std::min(sizeZ - 2, box.z1 + 1)};
  return region->x0 <= region->x1 && region->y0 <= region->y1 && region->z0 <= region->z1;
}

// out[x] = in[x - 1] + in[x] + in[x + 1] for the region's columns.
void RowSums(const uint8_t* in, int32_t x0, int32_t x1, uint16_t* out) {
  for (int32_t x = x0; x <= x1; ++x) out[x] = static_cast<uint16_t>(in[x - 1] + in[x] + in[x + 1]);
}

// What PlaneSums filters along the way: row y of output plane z, from the 3 x 3 sums of the
// planes z - 1 and z and the centre voxels; no output while the first sums are made.
struct PlaneFilter {
  const uint16_t* previous;
  const uint16_t* current;
  const uint8_t* centre;
  uint8_t* output;
};

// The 3 x 3 sums of one plane over the region, sums[y * X + x] (at most 9 * 255, exact in
// 16 bits), from a ring of three rows of row sums; after each row, that row of the filtered
// plane before this one, (sums of the two planes before + these sums + 3 * centre) / 30.
void PlaneSums(const uint8_t* plane, int32_t sizeX, const Region& region, uint16_t* rows, uint16_t* sums,
               const PlaneFilter& filter) {
  // The bounds are copied, as the byte stores below could otherwise alias them.
  const int32_t x0 = region.x0;
  const int32_t x1 = region.x1;
  uint16_t* ring[3] = {rows, rows + sizeX, rows + 2 * sizeX};
  RowSums(plane + int64_t{region.y0 - 1} * sizeX, x0, x1, ring[(region.y0 - 1) % 3]);
  RowSums(plane + int64_t{region.y0} * sizeX, x0, x1, ring[region.y0 % 3]);
  for (int32_t y = region.y0; y <= region.y1; ++y) {
    const int64_t row = int64_t{y} * sizeX;
    const uint16_t* below = ring[(y - 1) % 3];
    const uint16_t* middle = ring[y % 3];
    uint16_t* above = ring[(y + 1) % 3];
    RowSums(plane + row + sizeX, x0, x1, above);
    uint16_t* out = sums + row;
    for (int32_t x = x0; x <= x1; ++x) out[x] = static_cast<uint16_t>(below[x] + middle[x] + above[x]);
    if (filter.output == nullptr) continue;
    const uint16_t* a = filter.previous + row;
    const uint16_t* b = filter.current + row;
    const uint8_t* c = filter.centre + row;
    uint8_t* result = filter.output + row;
    // 27 neighbours with weight 1 and the centre 3 more: 30 in all.
    for (int32_t x = x0; x <= x1; ++x)
      result[x] = static_cast<uint8_t>(DivideBy30(static_cast<uint16_t>(a[x] + b[x] + out[x] + 3 * c[x])));
  }
}

}  // namespace

int32_t SmoothVolume(const uint8_t* input, uint8_t* output, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  if (sizeX < 3 || sizeY < 3 || sizeZ < 3) return 0;
  Region region{};
  if (!FilteredRegion(input, sizeX, sizeY, sizeZ, &region)) return 0;
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  // The 3 x 3 sums of planes z - 1, z and z + 1, and three rows of row sums.
  uint16_t* work = static_cast<uint16_t*>(std::malloc((3 * planeSize + 3 * int64_t{sizeX}) * sizeof(uint16_t)));
  if (work == nullptr) return 1;
  uint16_t* previous = work;
  uint16_t* current = work + planeSize;
  uint16_t* next = work + 2 * planeSize;
  uint16_t* rows = work + 3 * planeSize;

  const PlaneFilter none{nullptr, nullptr, nullptr, nullptr};
  PlaneSums(input + (region.z0 - 1) * planeSize, sizeX, region, rows, previous, none);
  PlaneSums(input + region.z0 * planeSize, sizeX, region, rows, current, none);
  for (int32_t z = region.z0; z <= region.z1; ++z) {
    const PlaneFilter filter{previous, current, input + z * planeSize, output + z * planeSize};
    PlaneSums(input + (z + 1) * planeSize, sizeX, region, rows, next, filter);
    uint16_t* oldest = previous;
    previous = current;
    current = next;
    next = oldest;
  }
  std::free(work);
  return 0;
}
