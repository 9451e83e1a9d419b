// The model file reader as the viewer uses it: the bytes become the memory file "fuzz.vox",
// which ReadModelFile opens and reads. A model it returns must hold what its record promises;
// a file it refuses must leave the model empty with one reason that names the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_store.h"
#include "scene/voxel_model.h"

namespace {

constexpr const char* FileName = "fuzz.vox";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "vox_file: %s\n", what);
  std::abort();
}

// The model's voxels as (x, y, z, colour index), from its list or its grid.
std::vector<ModelVoxel> VoxelsOf(const VoxelModel& model) {
  // A model without a grid hands over its list as it stands; with a grid, the list must be empty
  // so that no voxel has two sources.
  if (!model.grid.cells) return model.voxels;
  Require(model.voxels.empty(), "a model with both a list and a grid");
  const ModelGrid& grid = model.grid;
  Require(grid.size[0] >= 1 && grid.size[1] >= 1 && grid.size[2] >= 1, "a grid without cells");
  std::vector<ModelVoxel> voxels;
  const uint8_t* cell = grid.cells.get();
  // The cell pointer advances in the innermost loop header, so the continue for an empty cell
  // still moves it. x runs fastest: in a 3 x 2 x 2 grid, cell (1, 1, 0) is the fifth, at offset 4.
  for (int32_t z = 0; z < grid.size[2]; ++z)
    for (int32_t y = 0; y < grid.size[1]; ++y)
      for (int32_t x = 0; x < grid.size[0]; ++x, ++cell) {
        if (*cell == 0) continue;
        // Tested before the push, so a grid with too many filled cells stops here instead of
        // growing the list further.
        Require(static_cast<int64_t>(voxels.size()) < ModelMaxVoxels, "more voxels than ModelMaxVoxels");
        // Cells count from the grid's lower corner; adding grid.min gives model coordinates,
        // comparable with the model's bounds in CheckModel.
        voxels.push_back(ModelVoxel{static_cast<int16_t>(grid.min[0] + x), static_cast<int16_t>(grid.min[1] + y),
                                    static_cast<int16_t>(grid.min[2] + z), *cell, 0});
      }
  return voxels;
}

void CheckModel(const VoxelModel& model) {
  const std::vector<ModelVoxel> voxels = VoxelsOf(model);
  Require(!voxels.empty(), "a model without voxels");
  Require(static_cast<int64_t>(voxels.size()) <= ModelMaxVoxels, "more voxels than ModelMaxVoxels");
  // Both bounds are inclusive, so a side holds max - min + 1 voxels and the strict comparison
  // allows exactly ModelMaxSide.
  Require(model.maxX - model.minX < ModelMaxSide && model.maxY - model.minY < ModelMaxSide &&
              model.maxZ - model.minZ < ModelMaxSide,
          "a side longer than ModelMaxSide");
  Require(model.palette[0] == 0, "palette entry 0 in use");
  // Starting from the opposite extremes lets the first voxel set both bounds; the check for an
  // empty list above guarantees there is one.
  int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  std::vector<int64_t> positions;
  positions.reserve(voxels.size());
  for (const ModelVoxel& voxel : voxels) {
    Require(voxel.colourIndex != 0 && voxel.spare == 0, "colour index 0 or a spare byte set");
    const int32_t at[3] = {voxel.x, voxel.y, voxel.z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], at[axis]);
      high[axis] = std::max(high[axis], at[axis]);
    }
    // One distinct key per position while coordinates fit 16 signed bits. A negative x borrows
    // from y without a clash: (-1, 1, 0) gives 65535, while y = 0 reaches at most 32767.
    positions.push_back((int64_t{voxel.z} << 32) + (int64_t{voxel.y} << 16) + voxel.x);
  }
  // Equality, not containment: bounds looser than the voxels fail too.
  Require(low[0] == model.minX && low[1] == model.minY && low[2] == model.minZ && high[0] == model.maxX &&
              high[1] == model.maxY && high[2] == model.maxZ,
          "bounds that are not those of the voxels");
  // Sorting brings equal keys together, which adjacent_find needs to see every duplicate.
  std::sort(positions.begin(), positions.end());
  Require(std::adjacent_find(positions.begin(), positions.end()) == positions.end(), "two voxels at one position");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Written anew for every input and closed before the read, because ReadModelFile opens it by
  // name.
  FILE* file = OpenFile(FileName, "wb, type= memory");
  Require(file != nullptr, "memory file not created");
  Require(std::fwrite(data, 1, size, file) == size, "memory file not written");
  std::fclose(file);

  VoxelModel model;
  // Filled beforehand so that a successful read has to clear it; a reader that left it untouched
  // would fail the next check.
  std::string reason = "stale";
  if (ReadModelFile(FileName, ModelReadOptions{}, model, reason)) {
    Require(reason.empty(), "a reason for a model read");
    CheckModel(model);
    return 0;
  }
  const std::string start = std::string("\"") + FileName + "\" ";
  // The quoted name and space take 11 characters, so a reason needs at least 13: one character of
  // explanation and the final full stop.
  Require(reason.size() > start.size() + 1 && reason.compare(0, start.size(), start) == 0 && reason.back() == '.',
          "a reason that does not name the file");
  Require(reason.find('\n') == std::string::npos, "a reason of more than one line");
  // An empty model has maxX one below minX, so its inclusive width, -1 - 0 + 1, is zero.
  Require(model.voxels.empty() && !model.grid.cells && model.maxX == -1 && model.minX == 0,
          "a refused file left a model");
  return 0;
}
