#include "render/projection/plane_walk.h"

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

// Every anchor is kept.
struct AllRows {
  bool Keeps(int32_t) const { return true; }
};

// Only anchors whose splats reach the buffer rows are kept: the others would draw nothing, and
// handing them to the drawing costs it more than the walk's test.
struct ReachingRows {
  int64_t lowest;  // the least anchor row kept: bottom - splatHeight + 1
  uint64_t span;   // rows kept from lowest: top - lowest
  bool Keeps(int32_t sy) const { return static_cast<uint64_t>(sy - lowest) < span; }
};

template <typename Rows>
inline void Step(const PlaneWalk& walk, const Vec3& origin, const SurfaceVoxel& voxel,
                 const Rows& kept, WalkState& s) {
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
  if (!kept.Keeps(sy)) return;
  s.box.minX = std::min(s.box.minX, sx);
  s.box.maxX = std::max(s.box.maxX, sx);
  s.box.minY = std::min(s.box.minY, sy);
  s.box.maxY = std::max(s.box.maxY, sy);
  // A voxel of a model carries its colour's id in spare (tagBase is then 0); others carry 0.
  const uint32_t tag = static_cast<uint32_t>(normal) | walk.tagBase |
                       uint32_t{static_cast<uint8_t>(voxel.spare)} << 24;
  *s.out++ = SplatAnchor{sx, sy, uint64_t{tag} << 32 | std::bit_cast<uint32_t>(s.p.z)};
}

// The voxel rows y of the plane, lo <= y <= hi, that may hold an anchor whose splat reaches
// the buffer rows. Row y's anchors lie on the image of the segment from x = 0 to the last
// column, origin.y + y r1.y + x r0.y, up to the rounding of the tables and of the running
// sums, which the margin holds many times over.
void RowsReaching(const PlaneWalk& walk, const Vec3& origin, const RowRange& rows, int32_t* lo,
                  int32_t* hi) {
  *lo = INT16_MIN;
  *hi = INT16_MAX;
  if (walk.sizeX <= 0 || walk.sizeY <= 0) return;
  const double across = static_cast<double>(walk.xTable[walk.sizeX - 1].y);
  const double up = walk.sizeY > 1 ? static_cast<double>(walk.yTable[1].y) : 0.0;
  const double largest = std::fabs(origin.y) + std::fabs(across) + walk.sizeY * std::fabs(up);
  const double margin = 2.0 + largest * 0x1p-12;
  // An anchor at sy reaches the rows when sy + splatHeight > bottom and sy < top.
  const double low = rows.bottom - static_cast<double>(rows.splatHeight) - 0.5 - margin - origin.y -
                     std::max(across, 0.0);
  const double high = rows.top + 0.5 + margin - origin.y - std::min(across, 0.0);
  if (!(std::fabs(up) > 1e-30)) {
    // The rows' images do not move with y: all of them or none.
    if (0.0 <= low || 0.0 >= high) *hi = *lo - 1;
    return;
  }
  double first = (up > 0 ? low : high) / up;
  double last = (up > 0 ? high : low) / up;
  if (!(first <= last)) return;  // not a number: every row
  // Voxel rows are int16 (a row beyond sizeY, which no object has, is still judged by its y).
  first = std::clamp(std::floor(first) - 1.0, double{INT16_MIN}, double{INT16_MAX});
  last = std::clamp(std::ceil(last) + 1.0, double{INT16_MIN}, double{INT16_MAX});
  *lo = static_cast<int32_t>(first);
  *hi = static_cast<int32_t>(last);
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
    Step(walk, origin, *voxel, AllRows{}, s);
  }
  bounds = s.box;
  return static_cast<int32_t>(s.out - anchors);
}

namespace {

// The voxels of the rows that may reach the buffer rows, first <= voxel < last.
void VoxelsReaching(const PlaneWalk& walk, const VoxelSlice& slice, const Vec3& origin,
                    const RowRange& rows, const SurfaceVoxel** first, const SurfaceVoxel** last) {
  int32_t lo = 0, hi = 0;
  RowsReaching(walk, origin, rows, &lo, &hi);
  const auto below = [](const SurfaceVoxel& voxel, int32_t y) { return voxel.y < y; };
  const SurfaceVoxel* const begin = slice.voxels;
  const SurfaceVoxel* const end = begin + slice.count;
  *first = std::lower_bound(begin, end, lo, below);
  *last = std::lower_bound(*first, end, hi + 1, below);
}

}  // namespace

int32_t VoxelsWalkedForRows(const PlaneWalk& walk, const VoxelSlice& slice, const RowRange& rows) {
  const SurfaceVoxel *first = nullptr, *last = nullptr;
  VoxelsReaching(walk, slice, PlaneOrigin(walk, slice), rows, &first, &last);
  return static_cast<int32_t>(last - first);
}

int32_t WalkPlaneRows(const PlaneWalk& walk, const VoxelSlice& slice, const RowRange& rows,
                      SplatAnchor* anchors, AnchorBounds& bounds) {
  const Vec3 origin = PlaneOrigin(walk, slice);
  const SurfaceVoxel *first = nullptr, *last = nullptr;
  VoxelsReaching(walk, slice, origin, rows, &first, &last);
  WalkState s;
  s.box = bounds;
  s.out = anchors;
  const int64_t lowest = static_cast<int64_t>(rows.bottom) - rows.splatHeight + 1;
  const ReachingRows kept{lowest, static_cast<uint64_t>(std::max<int64_t>(rows.top - lowest, 0))};
  for (; first != last; ++first) Step(walk, origin, *first, kept, s);
  bounds = s.box;
  return static_cast<int32_t>(s.out - anchors);
}
