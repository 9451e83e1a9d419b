#include "scene/normal_index_cache.h"

#include <cstdlib>

#include "geom/normal_directions.h"

namespace {

constexpr uint32_t SlotCountLog2 = 15;
constexpr uint32_t SlotCount = 1u << SlotCountLog2;
// Beyond half full, probes grow long: further gradients are computed but not kept.
constexpr uint32_t MostUsed = SlotCount / 2;
// Once the cache is full, a look-up pays only by finding its gradient: when fewer than this
// part of the look-ups since the cache filled (judged after at least JudgedAfter of them)
// found theirs, the cache is passed by from then on, as computing an index costs about as
// much as a look-up that fails.
constexpr uint32_t FoundPartToKeep = 2;  // one in two
constexpr uint32_t JudgedAfter = 4096;

}  // namespace

int32_t OutwardNormalIndex(DensityGradient gradient, float zScale) {
  // The gradient points into the object; the surface normal points out of it. Most normals
  // lie clear of the table's edges, and their index follows from the direction alone.
  const Vec3 g = ScaledGradient(gradient, zScale);
  const float length2 = g.x * g.x + g.y * g.y + g.z * g.z;
  if (length2 >= 0.00001) {  // else the normal is NormalFromGradient's choice for none
    const int32_t clear = DirectionIndexAlong(-double{g.x}, -double{g.y}, -double{g.z});
    if (clear >= 0) return clear;
  }
  return DirectionIndex(VecNegate(NormalFromGradient(gradient, zScale)));
}

namespace {

// Each component lies in -1275 .. 1275 (five densities of 0..255 on either side), so 12 bits
// hold it with an offset; the key is never 0.
uint64_t KeyOf(DensityGradient gradient, float zScale) {
  return uint64_t(gradient.dx + 2048) | uint64_t(gradient.dy + 2048) << 12 | uint64_t(gradient.dz + 2048) << 24 |
         uint64_t(zScale == 1.0f ? 1 : 2) << 36;
}

uint32_t FirstSlot(uint64_t key) { return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SlotCountLog2)); }

}  // namespace

bool StartNormalIndexCache(NormalIndexCache& cache) {
  cache.keys = static_cast<uint64_t*>(std::calloc(SlotCount, sizeof(uint64_t)));
  cache.indices = static_cast<int16_t*>(std::malloc(SlotCount * sizeof(int16_t)));
  cache.mask = SlotCount - 1;
  cache.used = 0;
  cache.lookups = 0;
  cache.found = 0;
  cache.passedBy = false;
  if (cache.keys != nullptr && cache.indices != nullptr) return true;
  EndNormalIndexCache(cache);
  return false;
}

void EndNormalIndexCache(NormalIndexCache& cache) {
  std::free(cache.keys);
  std::free(cache.indices);
  cache.keys = nullptr;
  cache.indices = nullptr;
}

int32_t OutwardNormalIndex(NormalIndexCache& cache, DensityGradient gradient, float zScale) {
  if (cache.passedBy) return OutwardNormalIndex(gradient, zScale);
  const uint64_t key = KeyOf(gradient, zScale);
  uint32_t slot = FirstSlot(key);
  ++cache.lookups;
  while (cache.keys[slot] != 0) {
    if (cache.keys[slot] == key) {
      ++cache.found;
      return cache.indices[slot];
    }
    slot = (slot + 1) & cache.mask;
  }
  const int32_t index = OutwardNormalIndex(gradient, zScale);
  if (cache.used < MostUsed) {
    cache.keys[slot] = key;
    cache.indices[slot] = static_cast<int16_t>(index);
    if (++cache.used == MostUsed) cache.lookups = cache.found = 0;
  } else if (cache.lookups >= JudgedAfter) {
    cache.passedBy = uint64_t{cache.found} * FoundPartToKeep < cache.lookups;
    cache.lookups = cache.found = 0;
  }
  return index;
}

void PrefetchNormalIndex(const NormalIndexCache& cache, DensityGradient gradient, float zScale) {
  if (cache.passedBy) return;
  const uint32_t slot = FirstSlot(KeyOf(gradient, zScale));
  __builtin_prefetch(cache.keys + slot);
  __builtin_prefetch(cache.indices + slot);
}
