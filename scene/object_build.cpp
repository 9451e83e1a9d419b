/*
 * Turns a stored voxel image into a renderable object. The image is opened first, then the build
 * state is started, and only then is the object made, so an early failure has no object to undo.
 * Both levels are read from the same open file, and the bounds come from the full level once both
 * have succeeded. Success and later failures share one clean-up path.
 */
#include "scene/object_build.h"

#include <cstdio>
#include <new>

#include "platform/win/win.h"
#include "scene/level_build.h"
#include "scene/voxel_image.h"
#include "shell/status_line.h"

namespace {

constexpr int BuildStatusField = 3;

}  // namespace

// Bounds and centre from the full level's surface voxels.
void SetObjectBounds(VoxelObject& object) {
  // The box starts inside out, low at the sizes and high at zero, so that the first voxel pulls
  // both ends to itself.
  Vec3 low{static_cast<float>(object.sizeX), static_cast<float>(object.sizeY), static_cast<float>(object.sizeZ)};
  Vec3 high{0.0f, 0.0f, 0.0f};
  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = object.fullSlices[k];
    // A slice without voxels must not stretch the z bounds with its planeZ.
    if (slice.voxels == nullptr) continue;
    if (slice.planeZ < low.z) low.z = slice.planeZ;
    if (slice.planeZ > high.z) high.z = slice.planeZ;
    for (int32_t i = 0; i < slice.count; ++i) {
      const float x = slice.voxels[i].x;
      const float y = slice.voxels[i].y;
      if (x < low.x) low.x = x;
      if (x > high.x) high.x = x;
      if (y < low.y) low.y = y;
      if (y > high.y) high.y = y;
    }
  }
  object.boundsMin = low;
  object.boundsMax = high;
  object.centre = Vec3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
}

VoxelObject* ReadVoxelImage(const char* name, int32_t id, int32_t colour, int32_t threshold) {
  FILE* file = nullptr;
  VoxelImageLayout layout{};
  if (OpenVoxelImage(name, &file, &layout) != VI_OK) return nullptr;

  LevelBuild build{};
  if (!StartLevelBuild(build, file, layout, threshold)) {
    std::fclose(file);
    return nullptr;
  }
  VoxelObject* object = new (std::nothrow) VoxelObject(id, colour, layout.sizeX, layout.sizeY, layout.sizeZ);
  // The nothrow new covers only the object itself; its own arrays may still be null, so they are
  // checked before a level is written into them.
  bool built = object != nullptr && object->fullSlices != nullptr && object->quarterSlices != nullptr &&
               object->shadeTable != nullptr;
  built = built && BuildLevel(build, 0, object->fullSlices);
  // Skipped when an earlier step failed, since built is tested first.
  built = built && BuildLevel(build, 1, object->quarterSlices);
  if (built) SetObjectBounds(*object);

  std::fclose(file);
  EndLevelBuild(build);
  // A failed build also clears the field if it had reported progress.
  if (build.reported || built) SetStatusText(nullptr, "", BuildStatusField);
  if (!built) {
    // The destructor releases the lists made so far and gives the id back.
    delete object;
    return nullptr;
  }
  return object;
}
