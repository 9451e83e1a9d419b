// Building the surface-voxel lists of one level of detail from an open voxel image.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/types.h"
#include "scene/voxel_image.h"
#include "scene/voxel_object.h"

// The state shared by the two levels of one object build.
struct LevelBuild {
  FILE* file;
  VoxelImageLayout layout;
  uint8_t inside[256];  // 1 for a solid density
  uint8_t* densities;   // three plane slots (previous, current, next) of 3 * planeBytes + 2 bytes
  uint8_t* marks;       // the same for the solid marks and surface codes
  int32_t totals[2];    // surface voxels listed so far, per level
  ULONG lastReport;     // WinGetCurrentTime of the last progress text
  bool reported;        // a progress text was shown
};

// Sets up a build of the image open in file: the solid table for threshold and the two work
// buffers. Returns false (nothing allocated) when memory runs out.
bool StartLevelBuild(LevelBuild& build, FILE* file, const VoxelImageLayout& layout, int32_t threshold);
// Releases the work buffers; the file stays open.
void EndLevelBuild(LevelBuild& build);

// Fills slices[0 .. Z - 1] for level 0 (every voxel) or 1 (every fourth voxel in x and y,
// listed at full-level coordinates), reading the image's planes from its data offset.
// Returns false when a read or an allocation fails; the lists made so far stay in slices.
bool BuildLevel(LevelBuild& build, int32_t level, VoxelSlice* slices);
