// The normal indices of the density gradients met while one object is built. A voxel's
// normal index depends only on its integer gradient and its level's plane spacing (the
// direction table does not change while objects are built), and neighbouring surface voxels
// often share a gradient, so each one is computed once, while that pays.
#pragma once

#include <cstdint>

#include "scene/surface_normal.h"

struct NormalIndexCache {
  uint64_t* keys;     // 0 for a free slot
  int16_t* indices;   // the normal index of the gradient in the same slot
  uint32_t mask;      // slots - 1
  uint32_t used;
  uint32_t lookups;   // since the cache filled, or since it was last judged
  uint32_t found;
  // Set when, with the cache full, most look-ups miss (a large smooth curved surface repeats
  // few gradients): then a look-up costs more than it saves, and each index is computed
  // from then on.
  bool passedBy;
};

// Allocates an empty cache; false (nothing allocated) when memory runs out.
bool StartNormalIndexCache(NormalIndexCache& cache);
void EndNormalIndexCache(NormalIndexCache& cache);

// DirectionIndex of the outward normal (the negated unit gradient, NormalFromGradient)
// of a surface voxel at the level with plane spacing zScale (1.0 or 0.25).
int32_t OutwardNormalIndex(DensityGradient gradient, float zScale);
// The same, computed once per gradient and then looked up while the look-ups pay.
int32_t OutwardNormalIndex(NormalIndexCache& cache, DensityGradient gradient, float zScale);

// Starts fetching the slot where OutwardNormalIndex looks first for the gradient, so that a
// lookup a little later finds it at hand instead of waiting for memory. Changes nothing.
void PrefetchNormalIndex(const NormalIndexCache& cache, DensityGradient gradient, float zScale);
