// Models made in memory for the tests: boxes of colour indices added one after another, the
// later voxel of a position replacing the earlier.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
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

 private:
  std::map<std::tuple<int, int, int>, uint8_t> voxels_;
  std::array<uint32_t, 256> palette_{};
};
