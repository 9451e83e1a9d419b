/*
 * Flattens the entries of the placed models into one voxel list in scene coordinates, tracking
 * their bounds on the way. Entries are appended in placement order, which the later sort by
 * position needs to let the last placed voxel win. The list then moves into the model.
 */
#include <algorithm>

#include "scene/model_voxel_positions.h"
#include "scene/placed_voxels.h"

void GatherVoxelsBySorting(const std::vector<PlacedEntries>& models, size_t solidCount, VoxelModel& model) {
  // solidCount must equal the entries with a nonzero index: the loop below writes without
  // checking, and spare elements would stay as voxels.
  std::vector<ModelVoxel> voxels(solidCount);
  std::array<int32_t, 3> low{INT32_MAX, INT32_MAX, INT32_MAX}, high{INT32_MIN, INT32_MIN, INT32_MIN};
  size_t next = 0;
  for (const PlacedEntries& placed : models) {
    const uint8_t* entry = placed.entries;
    for (uint32_t i = 0; i < placed.count; ++i, entry += 4) {
      if (entry[3] == 0) continue;
      int32_t at[3];
      for (int axis = 0; axis < 3; ++axis) {
        // With offset 10 and step -1, an entry coordinate of 3 lands at 7.
        at[axis] = static_cast<int32_t>(placed.offset[axis] + placed.step[axis] * entry[placed.source[axis]]);
        low[axis] = std::min(low[axis], at[axis]);
        high[axis] = std::max(high[axis], at[axis]);
      }
      voxels[next++] = ModelVoxel{static_cast<int16_t>(at[0]), static_cast<int16_t>(at[1]), static_cast<int16_t>(at[2]),
                                  entry[3], 0};
    }
  }
  // Both ends count: 5 to 7 spans 3.
  const std::array<int32_t, 3> span{high[0] - low[0] + 1, high[1] - low[1] + 1, high[2] - low[2] + 1};
  if (span[0] <= ModelMaxSide && span[1] <= ModelMaxSide && span[2] <= ModelMaxSide)
    KeepLastVoxelAtEachPosition(voxels, low, span);
  model.voxels = std::move(voxels);
  SetModelBounds(model, low.data(), high.data());
}
