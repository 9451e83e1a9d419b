/*
 * Reduces a voxel list to one entry per position by sorting it on a single integer key. The key is
 * the voxel's index in the box, counted along x first, then y, then z, so key order is z, y, x
 * order. Equal positions become neighbours in their original order, and a final sweep keeps the
 * last of each run.
 */
#include "scene/model_voxel_positions.h"

#include <algorithm>
#include <bit>

namespace {

// A least-significant-digit radix sort of the positions' box indices: a few linear passes
// whatever the count, and stable, so that the last of equal positions stays last.
constexpr int MaxDigitBits = 12;

struct BoxIndex {
  int64_t minX, minY, minZ;
  int64_t sizeX, sizeXY;
  uint64_t operator()(const ModelVoxel& voxel) const {
    // In a box 10 wide and 20 deep, a voxel 1, 2, 3 from the minimum corner gets 1 + 10 * 2 + 200
    // * 3 = 621.
    return static_cast<uint64_t>((voxel.x - minX) + sizeX * (voxel.y - minY) + sizeXY * (voxel.z - minZ));
  }
};

}  // namespace

void KeepLastVoxelAtEachPosition(std::vector<ModelVoxel>& voxels, const std::array<int32_t, 3>& boxMin,
                                 const std::array<int32_t, 3>& boxSize) {
  if (voxels.empty()) return;
  const BoxIndex indexOf{boxMin[0], boxMin[1], boxMin[2], boxSize[0], int64_t{boxSize[0]} * boxSize[1]};
  const uint64_t positions = static_cast<uint64_t>(indexOf.sizeXY) * static_cast<uint64_t>(boxSize[2]);
  const int keyBits = std::bit_width(positions - 1);
  // A 256-a-side box needs 24 bits, so 2 passes of 12; 2048 a side needs 33, so 3 of 11. A
  // single-cell box needs no pass.
  const int passes = (keyBits + MaxDigitBits - 1) / MaxDigitBits;
  const int digitBits = passes == 0 ? 0 : (keyBits + passes - 1) / passes;
  std::vector<ModelVoxel> other(voxels.size());
  std::vector<size_t> starts(size_t{1} << digitBits);
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * digitBits;
    const uint64_t mask = (uint64_t{1} << digitBits) - 1;
    std::fill(starts.begin(), starts.end(), 0);
    for (const ModelVoxel& voxel : voxels) ++starts[(indexOf(voxel) >> shift) & mask];
    size_t start = 0;
    for (size_t& bucket : starts) {
      const size_t count = bucket;
      bucket = start;
      start += count;
    }
    // Walking forwards keeps equal digits in order, which later passes and the last-wins rule rely
    // on.
    for (const ModelVoxel& voxel : voxels) other[starts[(indexOf(voxel) >> shift) & mask]++] = voxel;
    voxels.swap(other);
  }
  size_t kept = 0;
  for (size_t i = 0; i < voxels.size(); ++i) {
    if (i + 1 < voxels.size() && indexOf(voxels[i]) == indexOf(voxels[i + 1])) continue;
    // Writing in place works because kept never exceeds i.
    voxels[kept++] = voxels[i];
  }
  voxels.resize(kept);
}
