#include "render/plane_walk.h"

#include <algorithm>
#include <bit>

#include "render/rounding.h"

AnchorBounds BoundsUnion(const AnchorBounds& a, const AnchorBounds& b) {
  return AnchorBounds{std::min(a.minX, b.minX), std::min(a.minY, b.minY),
                      std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

int32_t WalkPlane(const PlaneWalk& walk, const VoxelSlice& slice, SplatAnchor* anchors,
                  AnchorBounds& bounds) {
  const float pz = slice.planeZ;
  const Vec3 origin{pz * walk.r2.x + walk.r3.x, pz * walk.r2.y + walk.r3.y,
                    pz * walk.r2.z + walk.r3.z};
  const ShadeTable* const shade = walk.shade;
  const Vec3* const xTable = walk.xTable;
  const Vec3* const yTable = walk.yTable;
  AnchorBounds box = bounds;
  Vec3 p{0.0f, 0.0f, 0.0f};
  int32_t previousX = 0;
  int32_t previousY = INT32_MIN;
  SplatAnchor* out = anchors;
  const SurfaceVoxel* voxel = slice.voxels;
  const SurfaceVoxel* const end = voxel + slice.count;
  for (; voxel != end; ++voxel) {
    const int32_t normal = static_cast<uint16_t>(voxel->normalIndex);
    if (shade[normal] < 0) continue;
    if (voxel->y == previousY) {
      const Vec3 step = xTable[voxel->x - previousX];
      p.x += step.x;
      p.y += step.y;
      p.z += step.z;
    } else {
      const Vec3 a = xTable[voxel->x];
      const Vec3 b = yTable[voxel->y];
      p = Vec3{(a.x + b.x) + origin.x, (a.y + b.y) + origin.y, (a.z + b.z) + origin.z};
      previousY = voxel->y;
    }
    previousX = voxel->x;
    const int32_t sx = RoundHalfEven(p.x);
    const int32_t sy = RoundHalfEven(p.y);
    box.minX = std::min(box.minX, sx);
    box.maxX = std::max(box.maxX, sx);
    box.minY = std::min(box.minY, sy);
    box.maxY = std::max(box.maxY, sy);
    const uint32_t tag = static_cast<uint32_t>(normal) | walk.tagBase;
    *out++ = SplatAnchor{sx, sy, uint64_t{tag} << 32 | std::bit_cast<uint32_t>(p.z)};
  }
  bounds = box;
  return static_cast<int32_t>(out - anchors);
}
