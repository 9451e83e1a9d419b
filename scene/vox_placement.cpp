#include "scene/vox_placement.h"

#include <algorithm>
#include <limits>
#include <vector>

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

// The solid entries of each model, counted when first needed: the parser leaves a model of 256
// a side uncounted, as no entry can lie outside it, and the count of a whole scene is needed
// only near the limit or for a large box.
class SolidCounts {
 public:
  SolidCounts(const VoxFileContents& contents, const uint8_t* data)
      : contents_(contents), data_(data), counts_(contents.models.size(), -1), seen_(contents.models.size(), false) {
    for (size_t id = 0; id < counts_.size(); ++id) counts_[id] = contents.models[id].solidCount;
  }

  // Whether the model has a solid entry; the first entries of a model that has one usually are.
  bool Any(int32_t id) {
    if (counts_[id] >= 0) return counts_[id] > 0;
    if (seen_[id]) return true;
    const VoxModelRecord& record = contents_.models[id];
    const uint8_t* entry = data_ + record.voxelsAt;
    for (uint32_t i = 0; i < record.voxelCount; ++i, entry += 4) {
      if (entry[3] != 0) {
        seen_[id] = true;
        return true;
      }
    }
    counts_[id] = 0;
    return false;
  }

  int64_t Exact(int32_t id) {
    if (counts_[id] < 0) {
      const VoxModelRecord& record = contents_.models[id];
      const uint8_t* entry = data_ + record.voxelsAt;
      int64_t solid = 0;
      for (uint32_t i = 0; i < record.voxelCount; ++i, entry += 4) solid += entry[3] != 0;
      counts_[id] = solid;
    }
    return counts_[id];
  }

  // The count, or while it is not known the model's entries.
  int64_t AtMost(int32_t id) const { return counts_[id] >= 0 ? counts_[id] : contents_.models[id].voxelCount; }
  bool Known(int32_t id) const { return counts_[id] >= 0; }

 private:
  const VoxFileContents& contents_;
  const uint8_t* data_;
  std::vector<int64_t> counts_;
  std::vector<bool> seen_;  // a solid entry was found in a model not counted yet
};

}  // namespace

bool PlaceVoxInstances(const VoxFileContents& contents, const uint8_t* data, const std::vector<VoxInstance>& instances,
                       VoxelModel& model, std::string& problem) {
  SolidCounts counts(contents, data);
  // The solid voxels placed, exact while every model in it was counted, else at least that.
  int64_t total = 0;
  bool exact = true;
  std::vector<int32_t> placedModels;
  auto countExactly = [&] {
    total = 0;
    for (int32_t id : placedModels) total += counts.Exact(id);
    exact = true;
  };
  std::vector<PlacedEntries> placed;
  std::array<int64_t, 3> low{INT64_MAX, INT64_MAX, INT64_MAX}, high{INT64_MIN, INT64_MIN, INT64_MIN};
  for (const VoxInstance& instance : instances) {
    const VoxModelRecord& record = contents.models[instance.model];
    if (!counts.Any(instance.model)) continue;
    placedModels.push_back(instance.model);
    total += counts.AtMost(instance.model);
    exact = exact && counts.Known(instance.model);
    if (total > ModelMaxVoxels && !exact) countExactly();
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
  if (placed.empty()) return Fail(problem, "has no solid voxel to show");

  // The box of the placed models' sizes holds every voxel; each side is at most 65536.
  const std::array<int64_t, 3> boxSize{high[0] - low[0] + 1, high[1] - low[1] + 1, high[2] - low[2] + 1};
  const double cells = static_cast<double>(boxSize[0]) * static_cast<double>(boxSize[1]) * static_cast<double>(boxSize[2]);
  if (cells > static_cast<double>(GridCellsAlways) && !exact) countExactly();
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
