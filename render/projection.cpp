/*
 * Projects a voxel object into the global frame buffer as depth-tested splats. ProjectVoxelObject
 * checks the flags and the object, fills the position tables from the matrix rows and sizes the
 * splat; ProjectPlanes then walks the voxels plane by plane, rounds each visible position to an
 * anchor and draws there. Redraw requests are polled before the object and before each plane that
 * has voxels, and cut the work short. The tables and the coverage are shared state, so one
 * projection must end before another begins.
 */
#include "render/projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/display_surface.h"
#include "render/frame_buffer.h"
#include "render/pixel_region.h"
#include "render/rounding.h"
#include "shell/redraw_requests.h"

namespace {

// trunc(extent) as an int. An extent beyond any buffer (a zoom of some 10^9, or not a number)
// is cut to MaxSplatExtent, which no buffer reaches, so that the conversion is defined and a
// splat's right or top edge (anchor + extent, the anchor below the buffer's size) cannot
// overflow.
constexpr int MaxSplatExtent = INT32_MAX / 2;

int SplatExtent(double extent) {
  // The negated comparison also catches a NaN, which becomes 0 and not the cap.
  if (!(extent < MaxSplatExtent)) return std::isnan(extent) ? 0 : MaxSplatExtent;
  return static_cast<int>(std::trunc(extent));
}

}  // namespace

// Measures the screen box around the eight corners of one voxel's image, whose edges are step x
// r0, step x r1 and r2; step does not scale r2.
SplatSize ComputeSplatSize(Vec3 r0, Vec3 r1, Vec3 r2, float step) {
  const float ux = step * r0.x, uy = step * r0.y;
  const float vx = step * r1.x, vy = step * r1.y;
  const float wx = r2.x, wy = r2.y;
  const float cornersX[8] = {0.0f, ux, vx, wx, ux + vx, ux + wx, vx + wx, ux + vx + wx};
  const float cornersY[8] = {0.0f, uy, vy, wy, uy + vy, uy + wy, vy + wy, uy + vy + wy};
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  for (int i = 0; i < 8; ++i) {
    minX = std::min(minX, cornersX[i]);
    maxX = std::max(maxX, cornersX[i]);
    minY = std::min(minY, cornersY[i]);
    maxY = std::max(maxY, cornersY[i]);
  }
  // The 0.01 keeps an extent that rounding left just under a whole number: 0.9999 still counts as
  // 1. An unrotated voxel at zoom 1 gives 1 + 1 = 2 pixels each way; at zoom 0.5 both extents
  // truncate to 0 and the splat is a single pixel.
  const int w0 = SplatExtent((maxX - minX) + 0.01);
  const int h0 = SplatExtent((maxY - minY) + 0.01);
  if (w0 == 0 && h0 == 0) return SplatSize{1, 1, true};
  return SplatSize{w0 + 1, h0 + 1, false};
}

int AbandonedResult(int32_t plane, int32_t sizeZ) {
  // Tells an early stop from a late one: with 100 planes, stopping at plane 10 gives 1 and at
  // plane 11 gives 2. The product is 64-bit so that it cannot overflow.
  return 10 * static_cast<int64_t>(plane) <= sizeZ ? 1 : 2;
}

ProjectionRequestProbe ProjectionProbe = nullptr;

namespace {

Vec3 xTable[ProjectionTableSize];
Vec3 yTable[ProjectionTableSize];

Vec3 MatrixRow(const Mat4& m, int row) {
  return Vec3{static_cast<float>(m.m[row][0]), static_cast<float>(m.m[row][1]),
              static_cast<float>(m.m[row][2])};
}

Vec3 Scaled(int i, Vec3 row) {
  const float f = static_cast<float>(i);
  return Vec3{f * row.x, f * row.y, f * row.z};
}

// The bounding box of the splat anchors drawn so far.
struct AnchorBounds {
  int32_t minX = INT32_MAX, minY = INT32_MAX;
  int32_t maxX = INT32_MIN, maxY = INT32_MIN;
};

inline void DepthTest(FramePixel& pixel, float z, uint32_t tag) {
  // The greater z wins, and on a tie the splat drawn first stays, so the drawing order decides
  // between equal depths.
  if (z > pixel.depth) {
    pixel.depth = z;
    pixel.shadeRef = tag;
  }
}

// Depth-tests one splat's rows against the buffer, clipped at its edges. The checks are
// ordered so that no sum can overflow, whatever the anchor.
inline void DrawSplat(int32_t sx, int32_t sy, float z, uint32_t tag, SplatSize splat) {
  if (sx >= BufferWidth || sy >= BufferHeight) return;
  const int32_t right = std::min(sx + splat.width, BufferWidth);
  const int32_t top = std::min(sy + splat.height, BufferHeight);
  const int32_t left = std::max(sx, 0);
  for (int32_t y = std::max(sy, 0); y < top; ++y) {
    FramePixel* row = FrameBuffer + RowOffsets[y];
    for (int32_t x = left; x < right; ++x) DepthTest(row[x], z, tag);
  }
}

// The 2 x 2 splat of zoom 1 and a little above, wholly inside the buffer: no clipping.
inline bool DrawInsideSplat2x2(int32_t sx, int32_t sy, float z, uint32_t tag) {
  // As unsigned, a negative anchor becomes huge, so one comparison per axis tests both ends. The
  // limit is one less than the size because the splat also needs the next column and row.
  if (static_cast<uint32_t>(sx) >= static_cast<uint32_t>(BufferWidth - 1) ||
      static_cast<uint32_t>(sy) >= static_cast<uint32_t>(BufferHeight - 1)) {
    return false;
  }
  FramePixel* low = FrameBuffer + RowOffsets[sy] + sx;
  FramePixel* high = low + BufferWidth;
  DepthTest(low[0], z, tag);
  DepthTest(low[1], z, tag);
  DepthTest(high[0], z, tag);
  DepthTest(high[1], z, tag);
  return true;
}

// Projects the planes in increasing order; returns as ProjectVoxelObject does.
int ProjectPlanes(const VoxelObject& object, const VoxelSlice* slices, Vec3 r2, Vec3 r3,
                  SplatSize splat, AnchorBounds& bounds) {
  const ShadeTable* shade = object.shadeTable;
  // The id fills the top byte and the normal the low 16 bits: id 2 with normal 5 gives 0x02000005.
  const uint32_t tagBase = static_cast<uint32_t>(object.id) << 24;
  const bool twoByTwo = splat.width == 2 && splat.height == 2;
  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = slices[k];
    if (!slice.voxels) continue;
    // Called before the flags are read, so a request that the probe raises takes effect at this
    // very plane.
    if (ProjectionProbe) ProjectionProbe(object, k);
    if (RedrawFlags.load(std::memory_order_relaxed) != 0) {
      return AbandonedResult(k, object.sizeZ);
    }
    const float pz = slice.planeZ;
    const Vec3 origin{pz * r2.x + r3.x, pz * r2.y + r3.y, pz * r2.z + r3.z};
    Vec3 p{0.0f, 0.0f, 0.0f};
    int32_t previousX = 0;
    int32_t previousY = INT32_MIN;
    const SurfaceVoxel* voxel = slice.voxels;
    const SurfaceVoxel* const end = voxel + slice.count;
    for (; voxel != end; ++voxel) {
      const int32_t normal = static_cast<uint16_t>(voxel->normalIndex);
      if (shade[normal] < 0) continue;
      if (voxel->y == previousY) {
        // The step spans the voxels skipped in between: after a visible x of 3 and a hidden 4, x =
        // 5 adds xTable[2]. This needs x to ascend within a row, or the index would be negative.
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
      bounds.minX = std::min(bounds.minX, sx);
      bounds.maxX = std::max(bounds.maxX, sx);
      bounds.minY = std::min(bounds.minY, sy);
      bounds.maxY = std::max(bounds.maxY, sy);
      const uint32_t tag = static_cast<uint32_t>(normal) | tagBase;
      if (!(twoByTwo && DrawInsideSplat2x2(sx, sy, p.z, tag))) DrawSplat(sx, sy, p.z, tag, splat);
    }
  }
  return 0;
}

// Widens FrameBufferCoverage by the splats anchored inside the bounds, clipped to the buffer.
void CoverAnchors(const AnchorBounds& bounds, SplatSize splat) {
  // With no visible voxel the bounds keep their inverted start values, and the coverage must stay
  // as it is.
  if (bounds.minX > bounds.maxX) return;
  const int64_t left = std::max<int64_t>(bounds.minX, 0);
  const int64_t bottom = std::max<int64_t>(bounds.minY, 0);
  // The right and top edges are exclusive: a last anchor at 20 with width 2 ends at 22. The sums
  // are 64-bit because anchors may lie far outside the buffer.
  const int64_t right =
      std::min<int64_t>(static_cast<int64_t>(bounds.maxX) + splat.width, BufferWidth);
  const int64_t top =
      std::min<int64_t>(static_cast<int64_t>(bounds.maxY) + splat.height, BufferHeight);
  if (left >= right || bottom >= top) return;
  FrameBufferCoverage =
      RegionUnion(FrameBufferCoverage, RECTL{static_cast<LONG>(left), static_cast<LONG>(bottom),
                                             static_cast<LONG>(right), static_cast<LONG>(top)});
}

}  // namespace

int ProjectVoxelObject(const VoxelObject& object) {
  if (PassFlags & RF_KEEP_BUFFER) return 0;
  if (ProjectionProbe) ProjectionProbe(object, -1);
  if (RedrawFlags.load(std::memory_order_relaxed) != 0) return 1;
  // Tested before the tables are filled, since a larger volume would write past their end. An
  // object turned away here returns 0, just as a completed one does.
  if (object.id < 0 || object.id >= 255 || !object.shadeTable || !ObjectShadeTables[object.id] ||
      object.sizeX > ProjectionTableSize || object.sizeY > ProjectionTableSize) {
    return 0;
  }
  const bool quarter = RefinePending != 0;
  const VoxelSlice* slices = quarter ? object.quarterSlices : object.fullSlices;
  if (!slices) return 0;
  const float step = quarter ? object.quarterStep : 1.0f;

  const Vec3 r0 = MatrixRow(object.objectToView, 0);
  const Vec3 r1 = MatrixRow(object.objectToView, 1);
  const Vec3 r2 = MatrixRow(object.objectToView, 2);
  const Vec3 r3 = MatrixRow(object.objectToView, 3);
  for (int32_t i = 0; i < object.sizeX; ++i) xTable[i] = Scaled(i, r0);
  for (int32_t j = 0; j < object.sizeY; ++j) yTable[j] = Scaled(j, r1);
  const SplatSize splat = ComputeSplatSize(r0, r1, r2, step);

  // Marked before drawing, so that an abandoned object's id is recorded too; id 130 sets bit 2 of
  // word 2.
  FrameBufferIds[object.id / 64] |= uint64_t{1} << (object.id % 64);
  AnchorBounds bounds;
  const int result = ProjectPlanes(object, slices, r2, r3, splat, bounds);
  // Also done after an abandoned walk, because the planes before the request have already left
  // their pixels in the buffer.
  CoverAnchors(bounds, splat);
  return result;
}
