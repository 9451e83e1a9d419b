/*
 * Draws one voxel object into the renderer's frame buffer plane by plane, polling for redraw
 * requests between planes. Setup derives the splat size, the drawer and the tag base from the
 * object and its matrix; the position tables are then filled in the renderer's scratch room and
 * hooked into the walk, which must happen before the first plane. Each plane's voxels become
 * anchors that the drawer depth-tests into the buffer, while one bounding box grows over all
 * planes and finally widens the frame's coverage.
 */
#include "render/projection/projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/pixel_region.h"
#include "render/pass/renderer.h"
#include "render/projection/object_projection.h"
#include "shell/redraw_requests.h"

namespace {

// trunc(extent) as an int. An extent beyond any buffer (a zoom of some 10^9, or not a number)
// is cut to MaxSplatExtent, which no buffer reaches, so that the conversion is defined and a
// splat's right or top edge (anchor + extent, the anchor below the buffer's size) cannot
// overflow.
constexpr int MaxSplatExtent = INT32_MAX / 2;

int SplatExtent(double extent) {
  // Negated so that not a number, which fails every comparison, also takes this branch.
  if (!(extent < MaxSplatExtent)) return std::isnan(extent) ? 0 : MaxSplatExtent;
  return static_cast<int>(std::trunc(extent));
}

}  // namespace

// Takes the bounding box of a voxel's projected cell, spanned by step * r0, step * r1 and a whole
// r2. With unit axes and step 1 both extents are 1, giving a 2 by 2 splat; at half that scale both
// truncate to 0, giving the single pixel.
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
  // The 0.01 keeps an extent that rounding left just short of a whole number, such as 0.9999, from
  // losing a pixel.
  const int w0 = SplatExtent((maxX - minX) + 0.01);
  const int h0 = SplatExtent((maxY - minY) + 0.01);
  if (w0 == 0 && h0 == 0) return SplatSize{1, 1, true};
  return SplatSize{w0 + 1, h0 + 1, false};
}

// For 50 planes, plane 5 still gives 1 (50 <= 50) and plane 6 gives 2. The product is 64-bit so
// that it cannot overflow.
int AbandonedResult(int32_t plane, int32_t sizeZ) {
  return 10 * static_cast<int64_t>(plane) <= sizeZ ? 1 : 2;
}

namespace {

Vec3 MatrixRow(const Mat4& m, int row) {
  return Vec3{static_cast<float>(m.m[row][0]), static_cast<float>(m.m[row][1]),
              static_cast<float>(m.m[row][2])};
}

PositionStep Scaled(int i, Vec3 row) {
  const float f = static_cast<float>(i);
  return PositionStep{f * row.x, f * row.y, f * row.z};
}

}  // namespace

// The rooms must hold sizeX and sizeY entries, so the sizes have to pass SetUpObjectProjection
// first.
void FillPositionTables(const VoxelObject& object, PositionStep* xRoom, PositionStep* yRoom) {
  const Vec3 r0 = MatrixRow(object.objectToView, 0);
  const Vec3 r1 = MatrixRow(object.objectToView, 1);
  for (int32_t i = 0; i < object.sizeX; ++i) xRoom[i] = Scaled(i, r0);
  for (int32_t j = 0; j < object.sizeY; ++j) yRoom[j] = Scaled(j, r1);
}

// On false the projection is left untouched. On true the walk's table pointers are still null, for
// the caller to set.
bool SetUpObjectProjection(Renderer& renderer, const VoxelObject& object, bool quarter,
                           ObjectProjection* projection) {
  // The id's range is tested first because the id then indexes ObjectShadeTables.
  if (object.id < 0 || object.id >= 255 || !object.shadeTable || !ObjectShadeTables[object.id] ||
      object.sizeX > ProjectionTableSize || object.sizeY > ProjectionTableSize) {
    return false;
  }
  const VoxelSlice* slices = quarter ? object.quarterSlices : object.fullSlices;
  if (!slices) return false;
  const float step = quarter ? object.quarterStep : 1.0f;

  const Vec3 r0 = MatrixRow(object.objectToView, 0);
  const Vec3 r1 = MatrixRow(object.objectToView, 1);
  const Vec3 r2 = MatrixRow(object.objectToView, 2);
  const Vec3 r3 = MatrixRow(object.objectToView, 3);
  const SplatSize splat = ComputeSplatSize(r0, r1, r2, step);

  projection->slices = slices;
  projection->walk =
      PlaneWalk{object.shadeTable,
                object.voxelColours ? 0u : static_cast<uint32_t>(object.id) << 24, nullptr,
                nullptr, r2, r3, object.sizeX, object.sizeY};
  projection->target = SplatTarget{renderer.frame.pixels, renderer.size.width,
                                   renderer.size.height, splat, renderer.frame.tiles};
  // A drawer may have the splat's height compiled in, so it must be chosen from the same splat
  // that the target holds.
  projection->draw = ChooseAnchorDrawer(splat);
  return true;
}

// One bit per id: 130 sets bit 2 of word 2. The id must not be negative.
void MarkDrawnId(FrameBufferState* frame, int32_t id) {
  frame->ids[id / 64] |= uint64_t{1} << (id % 64);
}

// With voxel colours, every valid listed id is marked, whether or not a voxel of it turns out
// visible.
void MarkDrawnIds(FrameBufferState* frame, const VoxelObject& object) {
  if (!object.voxelColours) {
    MarkDrawnId(frame, object.id);
    return;
  }
  const VoxelColours& colours = *object.voxelColours;
  for (int32_t i = 0; i < colours.count && i < MaxVoxelColours; ++i) {
    if (colours.ids[i] >= 0 && colours.ids[i] < 255) MarkDrawnId(frame, colours.ids[i]);
  }
}

// Anchors are lower-left corners, so the splat size is added to the maxima, in 64 bits against
// overflow. Anchors from x = -3 to 638 with width 3 in a 640-wide buffer cover columns 0 to 639.
void CoverAnchors(FrameBufferState* frame, const BufferSize& size, const AnchorBounds& bounds,
                  SplatSize splat) {
  // Bounds that no anchor widened are still inverted.
  if (bounds.minX > bounds.maxX) return;
  const int64_t left = std::max<int64_t>(bounds.minX, 0);
  const int64_t bottom = std::max<int64_t>(bounds.minY, 0);
  const int64_t right =
      std::min<int64_t>(static_cast<int64_t>(bounds.maxX) + splat.width, size.width);
  const int64_t top =
      std::min<int64_t>(static_cast<int64_t>(bounds.maxY) + splat.height, size.height);
  if (left >= right || bottom >= top) return;
  // Rows count upwards here, so RECTL's top field receives the lowest row and its bottom field the
  // upper limit.
  frame->coverage =
      RegionUnion(frame->coverage, RECTL{static_cast<LONG>(left), static_cast<LONG>(bottom),
                                         static_cast<LONG>(right), static_cast<LONG>(top)});
}

int ProjectVoxelObject(Renderer& renderer, const VoxelObject& object, const PassPlan& plan) {
  if (plan.keepBuffer) return 0;
  const ProjectionRequestProbe probe = renderer.requestProbe;
  if (probe) probe(object, -1);
  if (RedrawFlags.load(std::memory_order_relaxed) != 0) return 1;
  ObjectProjection projection;
  if (!SetUpObjectProjection(renderer, object, plan.quarter, &projection)) return 0;
  ProjectionScratch& scratch = renderer.projection;
  FillPositionTables(object, scratch.xTable, scratch.yTable);
  // The tables lie in the renderer's scratch, so they hold only until the next object is projected
  // with it.
  projection.walk.xTable = scratch.xTable;
  projection.walk.yTable = scratch.yTable;
  MarkDrawnIds(&renderer.frame, object);

  AnchorBounds bounds;
  int result = 0;
  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = projection.slices[k];
    if (!slice.voxels) continue;
    if (probe) probe(object, k);
    if (RedrawFlags.load(std::memory_order_relaxed) != 0) {
      result = AbandonedResult(k, object.sizeZ);
      // Leaves only the loop: the planes already drawn must still reach the coverage below.
      break;
    }
    const size_t needed = static_cast<size_t>(std::max(slice.count, 0));
    // The room only grows, and its pointer is taken afterwards because resizing may move it.
    if (scratch.anchors.size() < needed) scratch.anchors.resize(needed);
    SplatAnchor* anchors = scratch.anchors.data();
    const int32_t count = WalkPlane(projection.walk, slice, anchors, bounds);
    projection.draw(projection.target, anchors, count, 0, renderer.size.height);
  }
  CoverAnchors(&renderer.frame, renderer.size, bounds, projection.target.splat);
  return result;
}
