// Support shared by the scene tests: building objects from volumes held in memory, and a
// digest of an object's surface voxels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/voxel_object.h"

// A zero-filled X x Y x Z volume with voxel (x, y, z) at x + X * (y + Y * z).
struct TestVolume {
  TestVolume(int32_t x, int32_t y, int32_t z) : sizeX(x), sizeY(y), sizeZ(z), bytes(size_t(x) * y * z, 0) {}
  uint8_t& at(int32_t x, int32_t y, int32_t z) { return bytes[x + size_t(sizeX) * (y + size_t(sizeY) * z)]; }
  void fillBox(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, uint8_t value);
  int32_t sizeX, sizeY, sizeZ;
  std::vector<uint8_t> bytes;
};

// Stores the volume as the voxel image "name" in the memory file store and reads it back.
VoxelObject* BuildFromVolume(const char* name, const TestVolume& volume, int32_t threshold);

// FNV-1a over every slice of both levels: count, plane, and each voxel's four fields.
uint64_t SliceDigest(const VoxelObject& object);
