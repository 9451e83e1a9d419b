// The voxel image reader as the program uses it: the bytes become the memory file "fuzz.img",
// which ReadVoxelImage opens, validates and builds at both levels. The reserved bytes carry
// nothing for the reader, so the last one chooses the threshold (the seeds hold the clock
// objects' own).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "geom/normal_directions.h"
#include "platform/files/file_store.h"
#include "scene/object_build.h"
#include "scene/voxel_image.h"

namespace {

constexpr const char* ImageName = "fuzz.img";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "voxel_image: %s\n", what);
  std::abort();
}

// What every built level must hold: a list exactly where there are voxels, each inside the
// classified part of the plane, at the level's spacing, with a normal index of the table.
void CheckLevel(const VoxelObject& object, const VoxelSlice* slices, int32_t scale) {
  const int32_t sizeX = object.sizeX / scale;
  const int32_t sizeY = object.sizeY / scale;
  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = slices[k];
    Require(slice.plane == k && slice.planeAgain == k && slice.planeZ == static_cast<float>(k), "slice plane");
    Require(slice.count >= 0 && (slice.count == 0) == (slice.voxels == nullptr), "slice count and list");
    for (int32_t i = 0; i < slice.count; ++i) {
      const SurfaceVoxel& voxel = slice.voxels[i];
      Require(voxel.x % scale == 0 && voxel.y % scale == 0, "voxel off the level's spacing");
      Require(voxel.x / scale >= 1 && voxel.x / scale <= sizeX - 2, "voxel x outside the plane");
      Require(voxel.y / scale >= 1 && voxel.y / scale <= sizeY - 2, "voxel y outside the plane");
      Require(voxel.normalIndex >= 0 && voxel.normalIndex < DirectionCount(), "normal index");
      Require(voxel.spare == 0, "spare");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = OpenFile(ImageName, "wb, type= memory");
  Require(file != nullptr, "memory file not created");
  Require(std::fwrite(data, 1, size, file) == size, "memory file not written");
  std::fclose(file);

  const int32_t threshold = size >= VoxelImageHeaderSize ? data[VoxelImageHeaderSize - 1] : 0;
  FILE* opened = nullptr;
  VoxelImageLayout layout{};
  const bool valid = OpenVoxelImage(ImageName, &opened, &layout) == VI_OK;
  if (valid) std::fclose(opened);

  VoxelObject* object = ReadVoxelImage(ImageName, 0, 0x00FFFF00, threshold);
  Require((object != nullptr) == valid, "an object exactly for an accepted image");
  if (object == nullptr) return 0;
  Require(object->sizeX == layout.sizeX && object->sizeY == layout.sizeY && object->sizeZ == layout.sizeZ, "sizes");
  CheckLevel(*object, object->fullSlices, 1);
  CheckLevel(*object, object->quarterSlices, 4);
  delete object;
  return 0;
}
