/*
 * Turns a test volume into a VoxelObject by way of a stored image, and condenses an object's
 * slices into one number for comparison. BuildFromVolume returns null when writing fails and
 * otherwise whatever ReadVoxelImage gives, which the caller has to delete.
 */
#include "tests/scene/scene_fixture.h"

#include "scene/object_build.h"
#include "scene/voxel_image.h"

// Both corners are included, and the box must lie inside the volume because at does not check.
void TestVolume::fillBox(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, uint8_t value) {
  for (int32_t z = z0; z <= z1; ++z)
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) at(x, y, z) = value;
}

VoxelObject* BuildFromVolume(const char* name, const TestVolume& volume, int32_t threshold) {
  if (WriteVoxelImage(name, "wb, type= memory", volume.bytes.data(), volume.sizeX, volume.sizeY, volume.sizeZ) !=
      VI_OK)
    return nullptr;
  return ReadVoxelImage(name, 0, 0x808080, threshold);
}

namespace {

void Mix(uint64_t& hash, uint32_t value) {
  // Low byte first, whatever the host's byte order.
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 1099511628211ull;
  }
}

void MixLevel(uint64_t& hash, const VoxelSlice* slices, int32_t planes) {
  for (int32_t k = 0; k < planes; ++k) {
    Mix(hash, static_cast<uint32_t>(slices[k].count));
    Mix(hash, static_cast<uint32_t>(slices[k].plane));
    for (int32_t i = 0; i < slices[k].count; ++i) {
      const SurfaceVoxel& v = slices[k].voxels[i];
      // The 16-bit casts keep a negative field from spreading over its partner: x = -1, y = 2
      // packs as 0x0002FFFF.
      Mix(hash, static_cast<uint16_t>(v.x) | uint32_t{static_cast<uint16_t>(v.y)} << 16);
      Mix(hash, static_cast<uint16_t>(v.normalIndex) | uint32_t{static_cast<uint16_t>(v.spare)} << 16);
    }
  }
}

}  // namespace

uint64_t SliceDigest(const VoxelObject& object) {
  uint64_t hash = 14695981039346656037ull;
  MixLevel(hash, object.fullSlices, object.sizeZ);
  MixLevel(hash, object.quarterSlices, object.sizeZ);
  return hash;
}
