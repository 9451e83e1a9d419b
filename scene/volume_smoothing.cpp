#include "scene/volume_smoothing.h"

#include <cstdlib>

namespace {

// The sum of the 3 x 3 voxels of plane z around (x, y).
int32_t PlaneSum(const uint8_t* input, int64_t sizeX, int64_t planeSize, int32_t x, int32_t y, int32_t z) {
  const uint8_t* centre = input + z * planeSize + y * sizeX + x;
  int32_t sum = 0;
  for (int64_t dy = -1; dy <= 1; ++dy)
    for (int64_t dx = -1; dx <= 1; ++dx) sum += centre[dy * sizeX + dx];
  return sum;
}

}  // namespace

int32_t SmoothVolume(const uint8_t* input, uint8_t* output, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  if (sizeX < 3 || sizeY < 3 || sizeZ < 3) return 0;
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  // A holds the 3 x 3 sums of plane z - 1 and B those of plane z, index y * X + x.
  int32_t* a = static_cast<int32_t*>(std::malloc((planeSize + 2) * sizeof(int32_t)));
  int32_t* b = static_cast<int32_t*>(std::malloc((planeSize + 2) * sizeof(int32_t)));
  if (a == nullptr || b == nullptr) {
    std::free(a);
    std::free(b);
    return 1;
  }
  for (int32_t y = 1; y <= sizeY - 2; ++y) {
    for (int32_t x = 1; x <= sizeX - 2; ++x) {
      const int64_t plane = int64_t{y} * sizeX + x;
      a[plane] = PlaneSum(input, sizeX, planeSize, x, y, 0);
      b[plane] = PlaneSum(input, sizeX, planeSize, x, y, 1);
    }
  }
  for (int32_t z = 1; z <= sizeZ - 2; ++z) {
    for (int32_t y = 1; y <= sizeY - 2; ++y) {
      for (int32_t x = 1; x <= sizeX - 2; ++x) {
        const int64_t plane = int64_t{y} * sizeX + x;
        const int32_t s = PlaneSum(input, sizeX, planeSize, x, y, z + 1);
        const int64_t voxel = z * planeSize + plane;
        output[voxel] = static_cast<uint8_t>((a[plane] + b[plane] + s + 3 * input[voxel]) / 30);
        a[plane] = b[plane];
        b[plane] = s;
      }
    }
  }
  std::free(a);
  std::free(b);
  return 0;
}
