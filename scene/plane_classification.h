// Which voxels of a plane lie on the surface of the solid.
#pragma once

#include <cstdint>

// Marks the solid voxels of a plane of X * Y densities: 1 where the density is at least
// threshold, else 0 (thresholds below 0 make every voxel solid, above 255 none), and sets
// rowSolid[y] to 1 when row y holds a solid voxel, else 0.
void MarkSolid(const uint8_t* densities, int32_t sizeX, int32_t sizeY, int32_t threshold, uint8_t* marks,
               uint8_t* rowSolid);

// previous, current and next are the solid marks (0 or 1) of three neighbouring planes of
// X * Y voxels, and rowSolid the row flags of current. A solid voxel of current off its
// outermost rows and columns is a surface voxel when at least one of its six face neighbours
// is empty. For each row y off the outermost ones, rowSurface[y] receives the number of its
// surface voxels and, when that is not 0, surface receives 1 at each of them and 0 at the
// other voxels of the row off its outermost columns. Returns the number of surface voxels.
// (A voxel whose only empty neighbours are edge or corner neighbours is not on the surface.)
int32_t FindSurfaceVoxels(const uint8_t* previous, const uint8_t* current, const uint8_t* next,
                          const uint8_t* rowSolid, int32_t sizeX, int32_t sizeY, uint8_t* surface,
                          int32_t* rowSurface);
