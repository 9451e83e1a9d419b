// Reading models from files that a test makes in the memory file store.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/vox_writer.h"
#include "scene/voxel_model.h"

struct ModelRead {
  bool read = false;
  VoxelModel model;
  std::string reason;
};

// Writes the bytes to the memory file of that name and reads it with ReadModelFile.
ModelRead ReadModelBytes(const std::string& name, const std::vector<uint8_t>& bytes,
                         const ModelReadOptions& options = {});
ModelRead ReadVoxScene(const std::string& name, const VoxWriterScene& scene);

// The model's voxels by placed position (x, y, z), each with its colour index, from its list or
// its grid.
using VoxelsByPosition = std::map<std::array<int32_t, 3>, int32_t>;
VoxelsByPosition VoxelsOf(const VoxelModel& model);

// Neither a list nor a grid of voxels.
bool ModelIsEmpty(const VoxelModel& model);

// minX, minY, minZ, maxX, maxY, maxZ.
using ModelBox = std::array<int32_t, 6>;
ModelBox BoxOf(const VoxelModel& model);

// A model of the given size and voxels, for the writer.
VoxWriterModel WriterModel(const std::array<int32_t, 3>& size, std::vector<VoxWriterVoxel> voxels);
