#include "scene/object_creation.h"

#include <cstdlib>
#include <mutex>

#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "scene/object_build.h"
#include "scene/voxel_image.h"
#include "scene/volume_smoothing.h"

namespace {

// True when a render pass can reach the object through the scene list.
bool InScene(const VoxelObject* object) {
  const SceneList& scene = TheViewState.scene;
  const int32_t count = scene.count.load(std::memory_order_acquire);
  for (int32_t i = 0; i < count; ++i)
    if (scene.items[i] == object) return true;
  return false;
}

}  // namespace

int32_t CreateVoxelObject(VoxelObject* target, int32_t colour, int32_t sizeX, int32_t sizeY, int32_t sizeZ,
                          DensityGenerator generator, int32_t threshold) {
  if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0) return 1;
  const size_t volumeBytes = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY) * static_cast<size_t>(sizeZ);
  uint8_t* input = static_cast<uint8_t*>(std::calloc(volumeBytes + 2, 1));
  uint8_t* output = static_cast<uint8_t*>(std::calloc(volumeBytes + 2, 1));
  int32_t result = 1;
  if (input != nullptr && output != nullptr) {
    generator(input, sizeX, sizeY, sizeZ);
    // The smoothed volume is stored straight from the output: copying it back over the input
    // first would store the same bytes.
    if (SmoothVolume(input, output, sizeX, sizeY, sizeZ) == 0 &&
        WriteVoxelImage(VoxelImageFileName, "wb, type= memory", output, sizeX, sizeY, sizeZ) == VI_OK) {
      result = 0;
      VoxelObject* built = ReadVoxelImage(VoxelImageFileName, 0, colour, threshold);
      if (built != nullptr) {
        // A target already in the scene (a second build) may be in the middle of a render
        // pass: what it held stays allocated. The model matrix is written under the view lock.
        const bool drawn = InScene(target);
        std::lock_guard<std::mutex> guard(ViewLock());
        MoveVoxelObject(*target, built, !drawn);
      }
    }
  }
  std::free(output);
  std::free(input);
  return result;
}
