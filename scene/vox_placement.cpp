#include "scene/vox_placement.h"

#include <algorithm>
#include <limits>

#include "scene/model_voxel_positions.h"

std::array<VoxAxisPlacement, 3> PlaceVoxModel(const VoxInstance& instance, const std::array<int32_t, 3>& size) {
  // A voxel v of a model fills the unit cube from v - size / 2 (integer division) to one beyond
  // in its node's frame: the model turns about the grid point size / 2, which is the middle of
  // the model's box along an even side and the lower corner of the middle voxel along an odd
  // one. A rotation takes the cube about that point to the cube that begins at
  // R (o + 1/2) - 1/2, o = v - size / 2: at o on an axis that the rotation keeps the sign of,
  // at -o - 1 on one it negates. So a model turns within its own box along even sides, and
  // along an odd side that is negated it moves one voxel towards the negative end: a side of 3
  // covers -1..1 about the pivot unturned and -2..0 turned.
  std::array<VoxAxisPlacement, 3> axes{};
  for (int axis = 0; axis < 3; ++axis) {
    const uint8_t source = instance.rotation.source[axis];
    const int64_t centre = size[source] / 2;
    const bool negated = instance.rotation.sign[axis] < 0;
    axes[axis] = VoxAxisPlacement{source, negated ? -1 : 1,
                                  instance.translation[axis] + (negated ? centre - 1 : -centre)};
  }
  return axes;
}

namespace {

constexpr int64_t CoordinateMin = std::numeric_limits<int16_t>::min();
constexpr int64_t CoordinateMax = std::numeric_limits<int16_t>::max();

bool Fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// Whether every voxel of the model's box lands within the coordinates a ModelVoxel holds.
bool BoxFits(const std::array<VoxAxisPlacement, 3>& axes, const std::array<int32_t, 3>& size) {
  for (const VoxAxisPlacement& axis : axes) {
    const int64_t a = axis.offset;
    const int64_t b = axis.offset + axis.step * int64_t{size[axis.source] - 1};
    if (std::min(a, b) < CoordinateMin || std::max(a, b) > CoordinateMax) return false;
  }
  return true;
}

}  // namespace

bool PlaceVoxInstances(const VoxFileContents& contents, const uint8_t* data, const std::vector<VoxInstance>& instances,
                       VoxelModel& model, std::string& problem) {
  int64_t total = 0;
  for (const VoxInstance& instance : instances) {
    const VoxModelRecord& record = contents.models[instance.model];
    if (record.solidCount == 0) continue;
    total += record.solidCount;
    if (total > ModelMaxVoxels)
      return Fail(problem, "places more than " + std::to_string(ModelMaxVoxels) + " solid voxels, the most that are read");
    if (!BoxFits(PlaceVoxModel(instance, record.size), record.size))
      return Fail(problem, "places model " + std::to_string(instance.model) +
                               " beyond the coordinates -32768 to 32767 that are read");
  }
  if (total == 0) return Fail(problem, "has no solid voxel to show");

  std::vector<ModelVoxel> placed(static_cast<size_t>(total));
  std::array<int32_t, 3> low{INT32_MAX, INT32_MAX, INT32_MAX}, high{INT32_MIN, INT32_MIN, INT32_MIN};
  size_t next = 0;
  for (const VoxInstance& instance : instances) {
    const VoxModelRecord& record = contents.models[instance.model];
    const std::array<VoxAxisPlacement, 3> axes = PlaceVoxModel(instance, record.size);
    const uint8_t* entry = data + record.voxelsAt;
    for (uint32_t i = 0; i < record.voxelCount; ++i, entry += 4) {
      if (entry[3] == 0) continue;
      int32_t at[3];
      for (int axis = 0; axis < 3; ++axis) {
        at[axis] = static_cast<int32_t>(axes[axis].offset + axes[axis].step * entry[axes[axis].source]);
        low[axis] = std::min(low[axis], at[axis]);
        high[axis] = std::max(high[axis], at[axis]);
      }
      placed[next++] = ModelVoxel{static_cast<int16_t>(at[0]), static_cast<int16_t>(at[1]),
                                  static_cast<int16_t>(at[2]), entry[3], 0};
    }
  }
  const std::array<int32_t, 3> span{high[0] - low[0] + 1, high[1] - low[1] + 1, high[2] - low[2] + 1};
  if (span[0] > ModelMaxSide || span[1] > ModelMaxSide || span[2] > ModelMaxSide)
    return Fail(problem, "measures " + std::to_string(span[0]) + " x " + std::to_string(span[1]) + " x " +
                             std::to_string(span[2]) + " voxels once placed; at most " +
                             std::to_string(ModelMaxSide) + " a side are read");
  KeepLastVoxelAtEachPosition(placed, low, span);
  model.voxels = std::move(placed);
  model.minX = low[0];
  model.minY = low[1];
  model.minZ = low[2];
  model.maxX = high[0];
  model.maxY = high[1];
  model.maxZ = high[2];
  return true;
}
