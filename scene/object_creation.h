// Turning a density generator into a renderable object.
#pragma once

#include <cstdint>

#include "scene/density_generators.h"
#include "scene/voxel_object.h"

// The memory file every created object passes through.
inline constexpr const char* VoxelImageFileName = "test.img";

// Generates an X x Y x Z volume, smooths it, stores it as the voxel image "test.img" in the
// memory file store, reads it back with an automatic id and the given colour and threshold,
// and moves the result into target (MoveVoxelObject: target takes its members and id). What
// the target held is released, unless the target is in TheViewState's scene list (a second
// build), where a render pass may still be drawing it. Returns 0; when the image is not read
// back the target is left unchanged. Returns 1 (target unchanged) when the volumes cannot be
// allocated or the image cannot be written.
[[nodiscard]] int32_t CreateVoxelObject(VoxelObject* target, int32_t colour, int32_t sizeX, int32_t sizeY,
                                        int32_t sizeZ, DensityGenerator generator, int32_t threshold);
