// The start-up objects computed straight from their definitions, for comparison with the
// optimised build: per-voxel generators, the 27-voxel filter, the face test on the whole
// volume, the normal from the gradient and a direction quantiser with a band layout of its
// own. Nothing here calls the code under test, so a fault shared by a helper cannot hide.
#pragma once

#include <cstdint>
#include <vector>

// A volume of X * Y * Z + 2 bytes, voxel (x, y, z) at x + X * (y + Y * z).
struct PlainVolume {
  PlainVolume(int32_t x, int32_t y, int32_t z);
  // Stores the low 8 bits of value; an index outside the bytes is dropped.
  void Set(int64_t x, int64_t y, int64_t z, int32_t value);
  int32_t sizeX, sizeY, sizeZ;
  std::vector<uint8_t> bytes;
};

void PlainClockCase(PlainVolume& volume);
void PlainClockTicks(PlainVolume& volume);
void PlainMinuteHand(PlainVolume& volume);
void PlainHourHand(PlainVolume& volume);

// (27-voxel sum + 3 * centre) / 30 off the six faces; the faces stay 0.
PlainVolume PlainSmooth(const PlainVolume& volume);

// The direction quantiser for N bands, with band sizes from k * D as the index rule states.
struct PlainDirections {
  explicit PlainDirections(int bands);
  int Index(float x, float y, float z) const;
  int bands;
  double step;
  std::vector<int> upperStart;  // per band k = 1..N, index 0 unused
  std::vector<int> lowerStart;
};

struct PlainVoxel {
  int32_t x, y, normalIndex;
};

// The listed surface voxels of every plane of a level (step 1: full, 4: quarter) of a
// smoothed volume, with the normal index of the outward normal.
std::vector<std::vector<PlainVoxel>> PlainLevel(const PlainVolume& smoothed, int32_t threshold, int32_t step,
                                                const PlainDirections& directions);
