// Building a renderable voxel object from a voxel image.
#pragma once

#include <cstdint>

#include "scene/voxel_object.h"

// Reads the voxel image of that name and builds a new object (made with new; the caller
// owns it) with both levels of surface voxels: a voxel counts as solid when its density is at
// least threshold (0..255; below 0 everything is solid, above 255 nothing). id 0 asks for an
// automatic id. Returns null, with nothing left allocated and no id consumed, when the image
// is rejected (see OpenVoxelImage) or memory runs out. Shows "Voxels=%i %i" (full and
// quarter totals so far) in status field 3 at most every 200 ms and clears it at the end.
[[nodiscard]] VoxelObject* ReadVoxelImage(const char* name, int32_t id, int32_t colour, int32_t threshold);

// Sets the object's bounds from its full level's surface voxels and its centre to their middle
// (bounds (X, Y, Z) .. (0, 0, 0) and centre (X / 2, Y / 2, Z / 2) when it has none).
void SetObjectBounds(VoxelObject& object);
