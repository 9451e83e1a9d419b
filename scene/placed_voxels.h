// Gathering the voxels of placed models into one model, each position once and the last voxel
// placed at a position winning, in one of two ways: into a dense grid of the scene's box, which
// the model keeps (fast, while the box is not much larger than the voxels it holds), or into
// the list of the model by sorting the placed voxels by position (for a sparse scene in a
// large box).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/voxel_model.h"

// One model's XYZI entries (x, y, z, colour index; index 0 is empty) and where they land:
// placed axis i = offset[i] + step[i] * entry[source[i]], within -32768..32767.
struct PlacedEntries {
  const uint8_t* entries;
  uint32_t count;
  std::array<uint8_t, 3> source;
  std::array<int32_t, 3> step;  // +1 or -1
  std::array<int64_t, 3> offset;
};

// Sets the model's bounds to the box from low to high, inclusive.
inline void SetModelBounds(VoxelModel& model, const int32_t low[3], const int32_t high[3]) {
  model.minX = low[0];
  model.minY = low[1];
  model.minZ = low[2];
  model.maxX = high[0];
  model.maxY = high[1];
  model.maxZ = high[2];
}

// Both set the model's bounds to those of its voxels and leave the palette alone.
// Through the grid: the model gets the grid of the box from boxMin with boxSize voxels a side,
// which must hold every entry, and one byte per cell must fit in memory.
void GatherVoxelsThroughGrid(const std::vector<PlacedEntries>& models, const std::array<int32_t, 3>& boxMin,
                             const std::array<int64_t, 3>& boxSize, VoxelModel& model);
// By sorting: fills model.voxels, sorted by z, then y, then x; solidCount is the number of solid
// entries. Voxels that span more than ModelMaxSide along an axis, a model that no reader
// returns, may be left in any order and with positions repeated.
void GatherVoxelsBySorting(const std::vector<PlacedEntries>& models, size_t solidCount, VoxelModel& model);
