#include "render/plane_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "render/rounding.h"

AnchorBounds BoundsUnion(const AnchorBounds& a, const AnchorBounds& b) {
  return AnchorBounds{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                      std::max(a.maxY, b.maxY)};
}

namespace {

// Where the walk of a plane stands: the running position and the previous visible voxel of
// the row, the bounds so far and the next anchor's place.
struct WalkState {
  Vec3 p{0.0f, 0.0f, 0.0f};
  int32_t previousX = 0;
  int32_t previousY = INT32_MIN;
  AnchorBounds box;
  SplatAnchor* out;
};

Vec3 PlaneOrigin(const PlaneWalk& walk, const VoxelSlice& slice) {
  const float pz = slice.planeZ;
  return Vec3{pz * walk.r2.x + walk.r3.x, pz * walk.r2.y + walk.r3.y, pz * walk.r2.z + walk.r3.z};
}

inline void Step(const PlaneWalk& walk, const Vec3& origin, const SurfaceVoxel& voxel,
                 WalkState& s) {
  const int32_t normal = static_cast<uint16_t>(voxel.normalIndex);
  if (walk.shade[normal] < 0) return;
  if (voxel.y == s.previousY) {
    const Vec3 step = walk.xTable[voxel.x - s.previousX];
    s.p.x += step.x;
    s.p.y += step.y;
    s.p.z += step.z;
  } else {
    const Vec3 a = walk.xTable[voxel.x];
    const Vec3 b = walk.yTable[voxel.y];
    s.p = Vec3{(a.x + b.x) + origin.x, (a.y + b.y) + origin.y, (a.z + b.z) + origin.z};
    s.previousY = voxel.y;
  }
  s.previousX = voxel.x;
  const int32_t sx = RoundHalfEven(s.p.x);
  const int32_t sy = RoundHalfEven(s.p.y);
  s.box.minX = std::min(s.box.minX, sx);
  s.box.maxX = std::max(s.box.maxX, sx);
  s.box.minY = std::min(s.box.minY, sy);
  s.box.maxY = std::max(s.box.maxY, sy);
  const uint32_t tag = static_cast<uint32_t>(normal) | walk.tagBase;
  *s.out++ = SplatAnchor{sx, sy, uint64_t{tag} << 32 | std::bit_cast<uint32_t>(s.p.z)};
}

// True when no splat of the row of voxels at y, from x on, can reach the rows. Its anchors lie
// on the segment between the images of x and of the last column, up to the rounding of the
// running sums (well inside the margin).
bool RowMisses(const PlaneWalk& walk, const Vec3& origin, int32_t x, int32_t y,
               const RowRange& rows) {
  if (walk.sizeX <= 0) return false;
  const float rowY = walk.yTable[y].y;
  const float first = (walk.xTable[x].y + rowY) + origin.y;
  const float last = (walk.xTable[walk.sizeX - 1].y + rowY) + origin.y;
  const float low = std::min(first, last);
  const float high = std::max(first, last);
  const float margin = 2.0f + (std::fabs(low) + std::fabs(high)) * 0x1p-12f;
  return high + margin + static_cast<float>(rows.splatHeight) < static_cast<float>(rows.bottom) ||
         low - margin > static_cast<float>(rows.top);
}

}  // namespace

int32_t WalkPlane(const PlaneWalk& walk, const VoxelSlice& slice, SplatAnchor* anchors,
                  AnchorBounds& bounds) {
  const Vec3 origin = PlaneOrigin(walk, slice);
  WalkState s;
  s.box = bounds;
  s.out = anchors;
  const SurfaceVoxel* const end = slice.voxels + slice.count;
  for (const SurfaceVoxel* voxel = slice.voxels; voxel != end; ++voxel) {
    Step(walk, origin, *voxel, s);
  }
  bounds = s.box;
  return static_cast<int32_t>(s.out - anchors);
}

int32_t WalkPlaneRows(const PlaneWalk& walk, const VoxelSlice& slice, const RowRange& rows,
                      SplatAnchor* anchors, AnchorBounds& bounds) {
  const Vec3 origin = PlaneOrigin(walk, slice);
  WalkState s;
  s.box = bounds;
  s.out = anchors;
  const SurfaceVoxel* voxel = slice.voxels;
  const SurfaceVoxel* const end = voxel + slice.count;
  int32_t lastRow = INT32_MIN;
  while (voxel != end) {
    const int32_t y = voxel->y;
    // Rows out of order could carry a row's running position past another row: walk whole.
    if (y <= lastRow) return WalkPlane(walk, slice, anchors, bounds);
    lastRow = y;
    if (RowMisses(walk, origin, voxel->x, y, rows)) {
      do ++voxel;
      while (voxel != end && voxel->y == y);
    } else {
      do Step(walk, origin, *voxel++, s);
      while (voxel != end && voxel->y == y);
    }
  }
  bounds = s.box;
  return static_cast<int32_t>(s.out - anchors);
}
