// A .vox file, from its bytes in memory, as one model of its whole scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/voxel_model.h"

// Reads versions 150 and 200: the models of the SIZE and XYZI pairs, placed as the scene graph
// places them (frame 0), with the RGBA palette or the format's default one. On failure returns
// false, leaves model as it was and sets problem to what is wrong, worded to follow the file's
// name ("is truncated: ...").
[[nodiscard]] bool ReadVoxModel(const uint8_t* data, size_t size, VoxelModel& model, std::string& problem);
