// Writes the voxel image seeds of the voxel_image fuzzer into the folder given: each of the
// four clock objects generated and smoothed as at start-up, cut down to the 20 x 20 x 8
// window where solid and empty voxels are most evenly mixed, and written by the program's
// own writer. The last reserved byte then takes the object's threshold (the fuzzer reads its
// threshold there; the reader ignores the byte). Two small shapes follow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/density_generators.h"
#include "scene/voxel_image.h"
#include "scene/volume_smoothing.h"

namespace {

constexpr int32_t Side = 240;
constexpr int32_t Planes = 50;
constexpr int32_t WindowSide = 20;
constexpr int32_t WindowPlanes = 8;

struct Seed {
  const char* name;
  DensityGenerator generator;
  int32_t threshold;
};

// The clock's objects with the thresholds of the start-up scene.
const Seed Seeds[] = {
    {"clock_case", GenerateClockCase, 44},
    {"clock_ticks", GenerateClockTicks, 20},
    {"minute_hand", GenerateMinuteHand, 40},
    {"hour_hand", GenerateHourHand, 40},
};

struct Window {
  int32_t x, y, z;
};

int64_t Imbalance(const std::vector<uint8_t>& volume, const Window& w, int32_t threshold) {
  int64_t solid = 0;
  for (int32_t z = w.z; z < w.z + WindowPlanes; ++z)
    for (int32_t y = w.y; y < w.y + WindowSide; ++y)
      for (int32_t x = w.x; x < w.x + WindowSide; ++x)
        solid += volume[x + Side * (y + Side * static_cast<size_t>(z))] >= threshold;
  return std::llabs(2 * solid - int64_t{WindowSide} * WindowSide * WindowPlanes);
}

Window MostMixed(const std::vector<uint8_t>& volume, int32_t threshold) {
  Window best{0, 0, 0};
  int64_t bestImbalance = INT64_MAX;
  for (int32_t z = 0; z + WindowPlanes <= Planes; z += 2)
    for (int32_t y = 0; y + WindowSide <= Side; y += 4)
      for (int32_t x = 0; x + WindowSide <= Side; x += 4) {
        const int64_t imbalance = Imbalance(volume, Window{x, y, z}, threshold);
        if (imbalance < bestImbalance) {
          bestImbalance = imbalance;
          best = Window{x, y, z};
        }
      }
  return best;
}

// Writes the image and puts the threshold into its last reserved byte.
bool WriteImage(const std::string& name, const uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ,
                int32_t threshold) {
  if (WriteVoxelImage(name.c_str(), "wb", volume, sizeX, sizeY, sizeZ) != VI_OK) return false;
  FILE* file = std::fopen(name.c_str(), "r+b");
  if (file == nullptr) return false;
  const bool patched = std::fseek(file, VoxelImageHeaderSize - 1, SEEK_SET) == 0 &&
                       std::fputc(threshold, file) == threshold;
  return std::fclose(file) == 0 && patched;
}

bool WriteSeed(const std::string& folder, const Seed& seed) {
  const size_t bytes = size_t{Side} * Side * Planes;
  std::vector<uint8_t> raw(bytes + 2), smooth(bytes + 2);
  seed.generator(raw.data(), Side, Side, Planes);
  if (SmoothVolume(raw.data(), smooth.data(), Side, Side, Planes) != 0) return false;
  const Window w = MostMixed(smooth, seed.threshold);
  std::vector<uint8_t> cut;
  for (int32_t z = w.z; z < w.z + WindowPlanes; ++z)
    for (int32_t y = w.y; y < w.y + WindowSide; ++y)
      for (int32_t x = w.x; x < w.x + WindowSide; ++x) cut.push_back(smooth[x + Side * (y + Side * size_t(z))]);
  const std::string name = folder + "/" + seed.name + ".img";
  std::printf("%s: window at (%d, %d, %d)\n", name.c_str(), w.x, w.y, w.z);
  return WriteImage(name, cut.data(), WindowSide, WindowSide, WindowPlanes, seed.threshold);
}

// Two small shapes of the object build's own edge cases: one solid voxel in a 3 x 3 x 3
// volume, and a solid 4 x 4 x 2 box inside an 8 x 8 x 4 one.
bool WriteShapes(const std::string& folder) {
  uint8_t voxel[27] = {};
  voxel[13] = 200;
  uint8_t box[8 * 8 * 4] = {};
  for (int z = 1; z < 3; ++z)
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < 6; ++x) box[x + 8 * (y + 8 * z)] = 255;
  return WriteImage(folder + "/single_voxel.img", voxel, 3, 3, 3, 100) &&
         WriteImage(folder + "/box.img", box, 8, 8, 4, 128);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_voxel_seeds FOLDER\n");
    return 2;
  }
  for (const Seed& seed : Seeds) {
    if (!WriteSeed(argv[1], seed)) {
      std::fprintf(stderr, "make_voxel_seeds: %s not written\n", seed.name);
      return 1;
    }
  }
  if (!WriteShapes(argv[1])) {
    std::fprintf(stderr, "make_voxel_seeds: shapes not written\n");
    return 1;
  }
  return 0;
}
