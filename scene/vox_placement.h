// Placing the models that a .vox scene graph shows into one model of the whole scene.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vox_file.h"
#include "scene/vox_scene_graph.h"
#include "scene/voxel_model.h"

// Where the voxels of one shown model land, one placed axis at a time: placed axis i of the
// voxel (x, y, z) is offset + step * (its coordinate number source), step being +1 or -1.
struct VoxAxisPlacement {
  uint8_t source;
  int32_t step;
  int64_t offset;
};

std::array<VoxAxisPlacement, 3> PlaceVoxModel(const VoxInstance& instance, const std::array<int32_t, 3>& size);

// Fills model's voxels (as a list or a grid) and bounds with the solid voxels of every instance
// (colour index 0 is empty, as the format has it); where voxels meet at one position, the last
// one placed wins.
// Fails with problem set when nothing is solid, when more than ModelMaxVoxels voxels would be
// placed, when a voxel would land outside the coordinates -32768..32767, or when the placed
// voxels span more than ModelMaxSide along an axis; model is then in no particular state. The
// palette is left to the caller.
bool PlaceVoxInstances(const VoxFileContents& contents, const uint8_t* data, const std::vector<VoxInstance>& instances,
                       VoxelModel& model, std::string& problem);
