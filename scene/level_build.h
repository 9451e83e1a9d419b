// Building the surface-voxel lists of one level of detail from an open voxel image.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/types.h"
#include "scene/normal_index_cache.h"
#include "scene/voxel_image.h"
#include "scene/voxel_object.h"

// The state shared by the two levels of one object build.
struct LevelBuild {
  FILE* file;
  VoxelImageLayout layout;
  int32_t threshold;   // the lowest solid density
  uint8_t* work;       // per-row counts and flags, three density planes of planeBytes (the
                       // read targets), three planes of solid marks and one of surface flags
  NormalIndexCache normals;
  int32_t totals[2];   // surface voxels listed so far, per level
  ULONG lastReport;    // WinGetCurrentTime of the last progress text
  bool reported;       // a progress text was shown
};

// Sets up a build of the image open in file with its work planes. Returns false (nothing
// allocated) when memory runs out.
[[nodiscard]] bool StartLevelBuild(LevelBuild& build, FILE* file, const VoxelImageLayout& layout, int32_t threshold);
// Releases the work planes; the file stays open.
void EndLevelBuild(LevelBuild& build);

// The record of plane number plane with no voxels yet (its list is not released).
void ResetSlice(VoxelSlice& slice, int32_t plane);

// Fills slices[0 .. Z - 1] for level 0 (every voxel) or 1 (every fourth voxel in x and y,
// listed at full-level coordinates), reading the image's planes from its data offset. Only
// three planes are held at any time. Returns false when a read or an allocation fails; the
// lists made so far stay in slices.
[[nodiscard]] bool BuildLevel(LevelBuild& build, int32_t level, VoxelSlice* slices);
