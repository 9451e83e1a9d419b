// Which voxels of a plane lie on the surface of the solid.
#pragma once

#include <cstdint>

// Codes given to the voxels of the classified plane: 1 plus one bit per empty face neighbour.
constexpr uint8_t SurfaceCodeBase = 1;
constexpr uint8_t EmptyLeft = 2;    // x - 1
constexpr uint8_t EmptyRight = 4;   // x + 1
constexpr uint8_t EmptyBelow = 8;   // y - 1
constexpr uint8_t EmptyAbove = 16;  // y + 1
constexpr uint8_t EmptyBack = 32;   // the previous plane
constexpr uint8_t EmptyFront = 64;  // the next plane

// marks holds three planes of X * Y marks one after another (previous, current, next); 0 is
// empty, anything else solid. Every solid voxel of the current plane off its outermost rows
// and columns that has an empty face or edge neighbour gets its code; one with an empty face
// neighbour (code 2 or more) is a surface voxel. Interior voxels keep their mark. Returns the
// number of surface voxels.
int32_t ClassifyPlane(uint8_t* marks, int32_t sizeX, int32_t sizeY);
