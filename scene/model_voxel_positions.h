// Making the voxels of a model unique by position.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/voxel_model.h"

// Keeps one voxel per position, the one that comes last in voxels, and drops the others; the
// voxels that stay end up sorted by z, then y, then x. Every voxel must lie in the box from
// boxMin with boxSize voxels a side, each side 1..ModelMaxSide. Takes a second array of the
// same length for the sort.
void KeepLastVoxelAtEachPosition(std::vector<ModelVoxel>& voxels, const std::array<int32_t, 3>& boxMin,
                                 const std::array<int32_t, 3>& boxSize);
