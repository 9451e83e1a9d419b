// The 3 x 3 x 3 smoothing filter applied to every generated volume before it is stored.
#pragma once

#include <cstdint>

// output(x, y, z) = (sum of the 27 input voxels around (x, y, z) + 3 * input(x, y, z)) / 30,
// truncated, for every voxel off the six faces of the volume. output must come zero-filled:
// the face voxels are not written, nor the voxels whose whole neighbourhood is zero (their
// result is 0). With X, Y or Z below 3 nothing is written. Both volumes hold X * Y * Z bytes,
// x fastest, then y, then z. Returns 0, or 1 when its work planes cannot be allocated
// (output is then untouched).
int32_t SmoothVolume(const uint8_t* input, uint8_t* output, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
