/*
 * Turns a voxel image file into a list of solid voxels of one colour. Once OpenVoxelImage has
 * validated the file, the whole body is read into memory and passed over twice: first to count the
 * solid voxels, then to place them and grow the bounds. The result is built in a local model and
 * moved out last, so a failure return leaves the caller's model alone.
 */
#include "scene/voxel_image_model.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "scene/voxel_image.h"

namespace {

const char* OpenProblem(VoxelImageStatus status) {
  switch (status) {
    case VI_SHORT_HEADER: return "is truncated: it ends within the 88-byte header of a voxel image";
    case VI_BAD_MAGIC: return "is not a voxel image: it does not begin with \"3DIMAGE\" and a zero byte";
    case VI_BAD_SIZE: return "is a voxel image with a side of no voxels";
    case VI_TOO_LARGE: return "is a voxel image larger than the 1024 voxels a side or 16 Mi voxels in all that are read";
    case VI_BAD_BITS: return "is a voxel image of other than 8 bits per voxel";
    case VI_SHORT_BODY: return "is truncated: it ends before the voxels its header promises";
    default: return "cannot be opened";
  }
}

}  // namespace

bool ReadVoxelImageModel(const std::string& name, const ModelReadOptions& options, VoxelModel& model,
                         std::string& problem) {
  FILE* file = nullptr;
  VoxelImageLayout layout{};
  const VoxelImageStatus status = OpenVoxelImage(name.c_str(), &file, &layout);
  if (status != VI_OK) {
    problem = OpenProblem(status);
    return false;
  }
  const size_t bodyBytes = static_cast<size_t>(layout.planeBytes) * static_cast<size_t>(layout.sizeZ);
  std::vector<uint8_t> body(bodyBytes);
  // The seek is needed because OpenVoxelImage leaves the stream at the end of the file. The offset
  // fits a long: validation put it below a file length that came from ftell.
  const bool read = std::fseek(file, static_cast<long>(layout.dataOffset), SEEK_SET) == 0 &&
                    std::fread(body.data(), 1, bodyBytes, file) == bodyBytes;
  std::fclose(file);
  if (!read) {
    problem = "cannot be read to its end";
    return false;
  }
  const int64_t solid = std::count_if(body.begin(), body.end(), [&](uint8_t density) { return density >= options.threshold; });
  // Going on would leave the bounds inverted, as only a solid voxel sets them.
  if (solid == 0) {
    problem = "has no voxel of density " + std::to_string(options.threshold) + " or more";
    return false;
  }
  VoxelModel image;
  image.voxels.resize(static_cast<size_t>(solid));
  image.palette[1] = options.colour;
  image.minX = image.minY = image.minZ = INT32_MAX;
  image.maxX = image.maxY = image.maxZ = INT32_MIN;
  size_t next = 0;
  const uint8_t* density = body.data();
  for (int32_t z = 0; z < layout.sizeZ; ++z) {
    // With 50 planes, plane 0 lands at model y 49 and plane 49 at 0.
    const int32_t towards = layout.sizeZ - 1 - z;  // model y runs away from the viewer
    for (int32_t y = 0; y < layout.sizeY; ++y)
      for (int32_t x = 0; x < layout.sizeX; ++x, ++density) {
        // The loop header advances density, so a skipped voxel keeps it in step. This test must
        // match the count above, which sized the list that next runs through.
        if (*density < options.threshold) continue;
        image.voxels[next++] = ModelVoxel{static_cast<int16_t>(x), static_cast<int16_t>(towards),
                                          static_cast<int16_t>(y), 1, 0};
        image.minX = std::min(image.minX, x);
        image.maxX = std::max(image.maxX, x);
        image.minY = std::min(image.minY, towards);
        image.maxY = std::max(image.maxY, towards);
        image.minZ = std::min(image.minZ, y);
        image.maxZ = std::max(image.maxZ, y);
      }
  }
  model = std::move(image);
  return true;
}
