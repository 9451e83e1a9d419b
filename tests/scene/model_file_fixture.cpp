/*
 * Writes bytes or an encoded writer scene to a memory file, reads it back with ReadModelFile and
 * turns the model into forms that tests can compare. VoxelsOf gives the same map whether the
 * reader delivered a list or a grid.
 */
#include "tests/scene/model_file_fixture.h"

#include <gtest/gtest.h>

ModelRead ReadModelBytes(const std::string& name, const std::vector<uint8_t>& bytes, const ModelReadOptions& options) {
  ModelRead result;
  // A failed write is reported but does not stop the read, so the result still carries the
  // reader's answer.
  EXPECT_TRUE(WriteBytesFile(name, bytes, "wb, type= memory")) << name;
  result.read = ReadModelFile(name, options, result.model, result.reason);
  return result;
}

ModelRead ReadVoxScene(const std::string& name, const VoxWriterScene& scene) {
  return ReadModelBytes(name, EncodeVoxFile(scene));
}

VoxelsByPosition VoxelsOf(const VoxelModel& model) {
  VoxelsByPosition voxels;
  const ModelGrid& grid = model.grid;
  if (grid.cells) {
    EXPECT_TRUE(model.voxels.empty()) << "a model with both a list and a grid";
    const uint8_t* cell = grid.cells.get();
    // Cells run with x fastest, then y, then z; the pointer also moves past empty cells, which
    // keeps it in step with the loops.
    for (int32_t z = 0; z < grid.size[2]; ++z)
      for (int32_t y = 0; y < grid.size[1]; ++y)
        for (int32_t x = 0; x < grid.size[0]; ++x, ++cell)
          if (*cell != 0) voxels[{grid.min[0] + x, grid.min[1] + y, grid.min[2] + z}] = *cell;
  }
  for (const ModelVoxel& voxel : model.voxels) {
    // emplace keeps the first voxel of a position, so a duplicate is reported instead of silently
    // replaced.
    const bool fresh = voxels.emplace(std::array<int32_t, 3>{voxel.x, voxel.y, voxel.z}, voxel.colourIndex).second;
    EXPECT_TRUE(fresh) << "two voxels at (" << voxel.x << ", " << voxel.y << ", " << voxel.z << ")";
    EXPECT_EQ(voxel.spare, 0);
  }
  return voxels;
}

VoxWriterModel WriterModel(const std::array<int32_t, 3>& size, std::vector<VoxWriterVoxel> voxels) {
  VoxWriterModel model;
  model.size = size;
  model.voxels = std::move(voxels);
  return model;
}

ModelBox BoxOf(const VoxelModel& model) {
  return {model.minX, model.minY, model.minZ, model.maxX, model.maxY, model.maxZ};
}

bool ModelIsEmpty(const VoxelModel& model) { return model.voxels.empty() && !model.grid.cells; }
