#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dos/large_pages.h"
#include "scene/placed_voxels.h"

void GatherVoxelsThroughGrid(const std::vector<PlacedEntries>& models, const std::array<int32_t, 3>& boxMin,
                             const std::array<int64_t, 3>& boxSize, VoxelModel& model) {
  const int64_t stride[3] = {1, boxSize[0], boxSize[0] * boxSize[1]};
  const size_t cells = static_cast<size_t>(stride[2] * boxSize[2]);
  // Colour index by cell, 0 for empty; written in placement order, so the last voxel wins.
  std::unique_ptr<uint8_t[]> grid(new uint8_t[cells + 8]);
  AdviseLargePages(grid.get(), cells + 8);
  std::memset(grid.get(), 0, cells + 8);
  size_t distinct = 0;
  for (const PlacedEntries& placed : models) {
    // The cell of entry (e0, e1, e2) is base + along[0] e0 + along[1] e1 + along[2] e2.
    int64_t base = 0;
    int64_t along[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
      base += stride[axis] * (placed.offset[axis] - boxMin[axis]);
      along[placed.source[axis]] = stride[axis] * placed.step[axis];
    }
    const uint8_t* entry = placed.entries;
    for (uint32_t i = 0; i < placed.count; ++i, entry += 4) {
      if (entry[3] == 0) continue;
      uint8_t& cell = grid[static_cast<size_t>(base + along[0] * entry[0] + along[1] * entry[1] + along[2] * entry[2])];
      distinct += cell == 0;
      cell = entry[3];
    }
  }

  std::vector<ModelVoxel> voxels;
  voxels.reserve(distinct);
  AdviseLargePages(voxels.data(), distinct * sizeof(ModelVoxel));
  int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  const uint8_t* cell = grid.get();
  for (int64_t z = 0; z < boxSize[2]; ++z)
    for (int64_t y = 0; y < boxSize[1]; ++y, cell += boxSize[0]) {
      const size_t before = voxels.size();
      for (int64_t x = 0; x < boxSize[0]; ++x) {
        // Most cells of a model are empty or full in long runs: step over eight empty at once.
        uint64_t eight;
        std::memcpy(&eight, cell + x, 8);  // the grid has eight bytes to spare at its end
        if (eight == 0 && x + 8 <= boxSize[0]) {
          x += 7;
          continue;
        }
        if (cell[x] == 0) continue;
        voxels.push_back(ModelVoxel{static_cast<int16_t>(boxMin[0] + x), static_cast<int16_t>(boxMin[1] + y),
                                    static_cast<int16_t>(boxMin[2] + z), cell[x], 0});
      }
      if (voxels.size() == before) continue;
      const int32_t row[2] = {static_cast<int32_t>(boxMin[1] + y), static_cast<int32_t>(boxMin[2] + z)};
      low[0] = std::min<int32_t>(low[0], voxels[before].x);
      high[0] = std::max<int32_t>(high[0], voxels.back().x);
      for (int axis = 1; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], row[axis - 1]);
        high[axis] = std::max(high[axis], row[axis - 1]);
      }
    }
  model.voxels = std::move(voxels);
  SetModelBounds(model, low, high);
}
