// A voxel image as a model of one colour.
#pragma once

#include <string>

#include "scene/voxel_model.h"

// Reads the voxel image of that name (a memory file or a disk file): a voxel is solid when its
// density is at least options.threshold, and every solid voxel has colour index 1, which the
// palette maps to options.colour. The image's x runs to the right, its y (rows) up and its
// planes towards the viewer, as the clock shows its own images: image voxel (x, y, z) is model
// voxel (x, Z - 1 - z, y). On failure returns false, leaves model as it was and sets problem to
// what is wrong, worded to follow the file's name ("is truncated: ...").
[[nodiscard]] bool ReadVoxelImageModel(const std::string& name, const ModelReadOptions& options, VoxelModel& model,
                                       std::string& problem);
