#include "render/projection/plane_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "render/rounding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

AnchorBounds BoundsUnion(const AnchorBounds& a, const AnchorBounds& b) {
  return AnchorBounds{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                      std::max(a.maxY, b.maxY)};
}

namespace {

// Four float lanes that add as one: a position's x, y, z and the tables' unused lane (0).
using Lanes = float __attribute__((vector_size(16)));

inline Lanes LanesOf(const PositionStep& step) {
  Lanes lanes;
  std::memcpy(&lanes, &step, sizeof lanes);
  return lanes;
}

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

#if defined(__SSE2__)

// The bounds of the anchors kept, taken on the positions before rounding: two vector
// instructions a voxel where four integer minima and maxima would take eight and the registers
// the walk needs. Rounding is monotonic, so the rounded bounds are the bounds of the rounded
// positions, for positions that round within int32 and are numbers; where some did not (their
// anchors carry INT32_MIN), the anchors are bounded again one by one.
class KeptBox {
 public:
  void Add(Lanes p, int32_t, int32_t) {
    low_ = _mm_min_ps(low_, p);
    high_ = _mm_max_ps(high_, p);
    unordered_ = _mm_or_ps(unordered_, _mm_cmpunord_ps(p, p));
  }
  AnchorBounds Widened(const AnchorBounds& bounds, const SplatAnchor* anchors,
                       int32_t count) const {
    if (count == 0) return bounds;
    constexpr float Least = -0x1p31f, Beyond = 0x1p31f;
    // Lanes x and y alone: the depth's lane does not round.
    const int inRange = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(low_, _mm_set1_ps(Least)),
                                                   _mm_cmplt_ps(high_, _mm_set1_ps(Beyond))));
    const int unordered = _mm_movemask_ps(unordered_);
    if ((inRange & 3) == 3 && (unordered & 3) == 0) {
      return BoundsUnion(bounds, AnchorBounds{RoundHalfEven(low_[0]), RoundHalfEven(low_[1]),
                                              RoundHalfEven(high_[0]), RoundHalfEven(high_[1])});
    }
    AnchorBounds box = bounds;
    for (int32_t i = 0; i < count; ++i) {
      box = BoundsUnion(box, AnchorBounds{anchors[i].x, anchors[i].y, anchors[i].x, anchors[i].y});
    }
    return box;
  }

 private:
  __m128 low_ = _mm_set1_ps(INFINITY);
  __m128 high_ = _mm_set1_ps(-INFINITY);
  __m128 unordered_ = _mm_setzero_ps();
};

#else

// The bounds of the anchors kept, one anchor at a time.
class KeptBox {
 public:
  void Add(Lanes, int32_t sx, int32_t sy) {
    box_ = BoundsUnion(box_, AnchorBounds{sx, sy, sx, sy});
  }
  AnchorBounds Widened(const AnchorBounds& bounds, const SplatAnchor*, int32_t) const {
    return BoundsUnion(bounds, box_);
  }

 private:
  AnchorBounds box_;
};

#endif

// Walks the voxels first <= voxel < last. A row's first visible voxel starts from the tables,
// (x + y) + origin, and each later one adds the step from the one before, lane by lane, as
// every way of drawing has it. The state lives in locals, so that the anchors' stores cannot
// make the compiler read the walk again.
template <typename Rows>
int32_t WalkVoxels(const PlaneWalk& walk, const Vec3& origin, const SurfaceVoxel* voxel,
                   const SurfaceVoxel* const last, const Rows kept, SplatAnchor* const anchors,
                   AnchorBounds& bounds) {
  const ShadeTable* const shade = walk.shade;
  const PositionStep* const xTable = walk.xTable;
  const PositionStep* const yTable = walk.yTable;
  const uint32_t tagBase = walk.tagBase;
  const Lanes start = {origin.x, origin.y, origin.z, 0.0f};
  KeptBox box;
  Lanes p = {};
  int32_t previousX = 0;
  int32_t previousY = INT32_MIN;
  SplatAnchor* out = anchors;
  for (; voxel != last; ++voxel) {
    const int32_t normal = static_cast<uint16_t>(voxel->normalIndex);
    // A voxel facing away does not become the previous voxel of its row.
    if (shade[normal] < 0) continue;
    const int32_t x = voxel->x;
    const int32_t y = voxel->y;
    if (y == previousY) {
      p += LanesOf(xTable[x - previousX]);
    } else {
      p = (LanesOf(xTable[x]) + LanesOf(yTable[y])) + start;
      previousY = y;
    }
    previousX = x;
    const int32_t sx = RoundHalfEven(p[0]);
    const int32_t sy = RoundHalfEven(p[1]);
    if (!kept.Keeps(sy)) continue;
    box.Add(p, sx, sy);
    // A voxel of a model carries its colour's id in spare (tagBase is then 0); others carry 0.
    const uint32_t tag = static_cast<uint32_t>(normal) | tagBase |
                         uint32_t{static_cast<uint8_t>(voxel->spare)} << 24;
    *out++ = SplatAnchor{sx, sy, uint64_t{tag} << 32 | std::bit_cast<uint32_t>(p[2])};
  }
  const int32_t count = static_cast<int32_t>(out - anchors);
  bounds = box.Widened(bounds, anchors, count);
  return count;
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
  return WalkVoxels(walk, PlaneOrigin(walk, slice), slice.voxels, slice.voxels + slice.count,
                    AllRows{}, anchors, bounds);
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
  *first = begin;
  *last = begin;
  if (slice.count <= 0) return;
  *last = end;
  // Where the rows reach past the plane's first or last row (a band that holds the whole
  // plane, as on one thread), that end needs no search: the search's reads would each wait
  // for a line of a list that the walk then reads in order.
  if (begin->y < lo) *first = std::lower_bound(begin, end, lo, below);
  if (end[-1].y > hi) *last = std::lower_bound(*first, end, hi + 1, below);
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
  const int64_t lowest = static_cast<int64_t>(rows.bottom) - rows.splatHeight + 1;
  const ReachingRows kept{lowest, static_cast<uint64_t>(std::max<int64_t>(rows.top - lowest, 0))};
  return WalkVoxels(walk, origin, first, last, kept, anchors, bounds);
}
