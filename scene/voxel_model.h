// A person's own voxel model as its file places it: the solid voxels of the whole scene in
// one coordinate frame (x right, y away from the viewer, z up), each with a colour index
// into the model's palette. What the readers of model files fill and the model scene is
// built from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The largest whole scene, after placement, a reader accepts: voxels a side, and solid voxels.
constexpr int32_t ModelMaxSide = 2048;
constexpr int64_t ModelMaxVoxels = int64_t{64} << 20;

struct ModelVoxel {
  int16_t x;             // placed coordinates, within the model's bounds
  int16_t y;
  int16_t z;
  uint8_t colourIndex;   // 1..255 into VoxelModel::palette
  uint8_t spare;         // 0
};
static_assert(sizeof(ModelVoxel) == 8);

// The solid voxels of a box as a dense grid: the colour index of every cell, 0 for an empty
// one, x fastest, then y, then z. Cheaper to hand over than a list while the box is not much
// larger than the voxels it holds.
struct ModelGrid {
  std::unique_ptr<uint8_t[]> cells;  // null: no grid; else size[0] * size[1] * size[2] cells
  std::array<int32_t, 3> min{};      // the placed coordinates of cell 0
  std::array<int32_t, 3> size{};     // cells a side, each at least 1
};

struct VoxelModel {
  // The solid voxels, in one of two forms. Without a grid: voxels holds every solid voxel once,
  // in no particular order. With one (voxels then empty): the grid's solid cells, its box
  // holding the model's bounds.
  std::vector<ModelVoxel> voxels;
  ModelGrid grid;
  // 0x00RRGGBB by colour index; entry 0 is unused.
  std::array<uint32_t, 256> palette{};
  // The inclusive box that holds every voxel; each side at most ModelMaxSide.
  int32_t minX = 0, minY = 0, minZ = 0;
  int32_t maxX = -1, maxY = -1, maxZ = -1;
};

// How a file that carries no colours of its own becomes a model.
struct ModelReadOptions {
  int32_t threshold = 128;       // voxel images: a density at or above it is solid
  uint32_t colour = 0x00C8C8C8;  // voxel images: the one colour of every solid voxel
};

// Reads the model file at path: a .vox file (it begins with "VOX ") or a voxel image (it
// begins with "3DIMAGE"). On success fills model and returns true; otherwise returns false,
// leaves model empty and sets reason to one sentence that names the file and says what is
// wrong with it.
[[nodiscard]] bool ReadModelFile(const std::string& path, const ModelReadOptions& options, VoxelModel& model,
                                 std::string& reason);
