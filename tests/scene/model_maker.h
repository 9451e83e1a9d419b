// Models made in memory for the tests: boxes of colour indices added one after another, the
// later voxel of a position replacing the earlier; as a list or as a grid.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <cstddef>
#include <tuple>

#include "scene/voxel_model.h"

class ModelMaker {
 public:
  // Fills the inclusive box with the colour index.
  ModelMaker& box(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t colour) {
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) voxels_[{x, y, z}] = colour;
    return *this;
  }
  ModelMaker& voxel(int x, int y, int z, uint8_t colour) { return box(x, y, z, x, y, z, colour); }
  ModelMaker& colour(uint8_t index, uint32_t rgb) {
    palette_[index] = rgb;
    return *this;
  }
  // The model with its box drawn tight around the voxels.
  VoxelModel make() const {
    VoxelModel model;
    model.palette = palette_;
    bool first = true;
    for (const auto& [position, colour] : voxels_) {
      const auto [x, y, z] = position;
      model.voxels.push_back(ModelVoxel{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                        static_cast<int16_t>(z), colour, 0});
      if (first) {
        model.minX = model.maxX = x;
        model.minY = model.maxY = y;
        model.minZ = model.maxZ = z;
        first = false;
      }
      model.minX = std::min(model.minX, x);
      model.maxX = std::max(model.maxX, x);
      model.minY = std::min(model.minY, y);
      model.maxY = std::max(model.maxY, y);
      model.minZ = std::min(model.minZ, z);
      model.maxZ = std::max(model.maxZ, z);
    }
    return model;
  }
  // The same model as a grid whose box reaches margin empty cells beyond the voxels on each
  // side.
  VoxelModel makeGrid(int margin) const {
    VoxelModel model = make();
    ModelGrid& grid = model.grid;
    grid.min = {model.minX - margin, model.minY - margin, model.minZ - margin};
    grid.size = {model.maxX - model.minX + 1 + 2 * margin, model.maxY - model.minY + 1 + 2 * margin,
                 model.maxZ - model.minZ + 1 + 2 * margin};
    const size_t cells = size_t(grid.size[0]) * grid.size[1] * grid.size[2];
    grid.cells.reset(new uint8_t[cells]());
    for (const ModelVoxel& v : model.voxels)
      grid.cells[(size_t(v.z - grid.min[2]) * grid.size[1] + (v.y - grid.min[1])) * grid.size[0] +
                 (v.x - grid.min[0])] = v.colourIndex;
    model.voxels.clear();
    return model;
  }

 private:
  std::map<std::tuple<int, int, int>, uint8_t> voxels_;
  std::array<uint32_t, 256> palette_{};
};
