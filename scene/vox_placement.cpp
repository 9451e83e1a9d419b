#include "scene/vox_placement.h"

#include <algorithm>
#include <limits>

#include "scene/placed_voxels.h"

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
// The grid, which the model then keeps, takes one byte per cell of the scene's box; the list
// eight bytes per voxel placed, and twice that while it is sorted. The grid is chosen while it
// takes no more than the list, and always for a box of up to 16 Mi cells (a whole model of 256
// a side).
constexpr int64_t GridCellsAlways = int64_t{1} << 24;
constexpr int64_t GridCellsPerVoxel = sizeof(ModelVoxel);

bool Fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

}  // namespace

bool PlaceVoxInstances(const VoxFileContents& contents, const uint8_t* data, const std::vector<VoxInstance>& instances,
                       VoxelModel& model, std::string& problem) {
  int64_t total = 0;
  std::vector<PlacedEntries> placed;
  std::array<int64_t, 3> low{INT64_MAX, INT64_MAX, INT64_MAX}, high{INT64_MIN, INT64_MIN, INT64_MIN};
  for (const VoxInstance& instance : instances) {
    const VoxModelRecord& record = contents.models[instance.model];
    if (record.solidCount == 0) continue;
    total += record.solidCount;
    if (total > ModelMaxVoxels)
      return Fail(problem, "places more than " + std::to_string(ModelMaxVoxels) + " solid voxels, the most that are read");
    const std::array<VoxAxisPlacement, 3> axes = PlaceVoxModel(instance, record.size);
    PlacedEntries entries{data + record.voxelsAt, record.voxelCount, {}, {}, {}};
    for (int axis = 0; axis < 3; ++axis) {
      const VoxAxisPlacement& along = axes[axis];
      const int64_t a = along.offset;
      const int64_t b = along.offset + along.step * int64_t{record.size[along.source] - 1};
      low[axis] = std::min({low[axis], a, b});
      high[axis] = std::max({high[axis], a, b});
      if (std::min(a, b) < CoordinateMin || std::max(a, b) > CoordinateMax)
        return Fail(problem, "places model " + std::to_string(instance.model) +
                                 " beyond the coordinates -32768 to 32767 that are read");
      entries.source[axis] = along.source;
      entries.step[axis] = along.step;
      entries.offset[axis] = along.offset;
    }
    placed.push_back(entries);
  }
  if (total == 0) return Fail(problem, "has no solid voxel to show");

  // The box of the placed models' sizes holds every voxel; each side is at most 65536.
  const std::array<int64_t, 3> boxSize{high[0] - low[0] + 1, high[1] - low[1] + 1, high[2] - low[2] + 1};
  const double cells = static_cast<double>(boxSize[0]) * static_cast<double>(boxSize[1]) * static_cast<double>(boxSize[2]);
  const bool throughGrid = cells <= static_cast<double>(std::max(GridCellsAlways, GridCellsPerVoxel * total));
  if (throughGrid)
    GatherVoxelsThroughGrid(
        placed, {static_cast<int32_t>(low[0]), static_cast<int32_t>(low[1]), static_cast<int32_t>(low[2])}, boxSize,
        model);
  else
    GatherVoxelsBySorting(placed, static_cast<size_t>(total), model);
  const std::array<int32_t, 3> span{model.maxX - model.minX + 1, model.maxY - model.minY + 1,
                                    model.maxZ - model.minZ + 1};
  if (span[0] > ModelMaxSide || span[1] > ModelMaxSide || span[2] > ModelMaxSide)
    return Fail(problem, "measures " + std::to_string(span[0]) + " x " + std::to_string(span[1]) + " x " +
                             std::to_string(span[2]) + " voxels once placed; at most " +
                             std::to_string(ModelMaxSide) + " a side are read");
  return true;
}
