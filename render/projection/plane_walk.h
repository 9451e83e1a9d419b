// The walk along one plane's surface voxels: the anchor, depth and tag of every voxel that
// faces the viewer, in list order, ready to be drawn into any band of buffer rows.
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "scene/voxel_object.h"

// An entry of the walk's position tables: a view-space offset, with a fourth lane that stays 0
// so that the walk adds the three as one.
struct alignas(16) PositionStep {
  float x;
  float y;
  float z;
  float unused = 0.0f;
};

// What the walk over one object's planes needs, set up once per object and pass.
struct PlaneWalk {
  const ShadeTable* shade;
  uint32_t tagBase;  // the object's id << 24; 0 when its voxels carry the ids of their colours
  const PositionStep* xTable;
  const PositionStep* yTable;
  Vec3 r2;
  Vec3 r3;
  int32_t sizeX;  // entries of xTable
  int32_t sizeY;  // entries of yTable
};

// Buffer rows bottom <= y < top, drawn with splats of splatHeight rows.
struct RowRange {
  int32_t bottom;
  int32_t top;
  int32_t splatHeight;
};

// One visible voxel: its splat's lower-left corner and the pixel it writes (depth in the low
// four bytes, shadeRef in the high four, as a FramePixel holds them).
struct SplatAnchor {
  int32_t x;
  int32_t y;
  uint64_t packed;
};
static_assert(sizeof(SplatAnchor) == 16);

// The bounding box of the anchors walked.
struct AnchorBounds {
  int32_t minX = INT32_MAX, minY = INT32_MAX;
  int32_t maxX = INT32_MIN, maxY = INT32_MIN;
};
AnchorBounds BoundsUnion(const AnchorBounds& a, const AnchorBounds& b);

// Writes the anchors of the plane's visible voxels to anchors (room for slice.count) in list
// order, widens bounds by them and returns how many there are. A voxel whose direction faces
// away is skipped without becoming the previous voxel of its row.
int32_t WalkPlane(const PlaneWalk& walk, const VoxelSlice& slice, SplatAnchor* anchors,
                  AnchorBounds& bounds);

// The same as WalkPlane for the anchors whose splats reach the buffer rows of the range: the
// anchors written, and those counted in bounds, are exactly those of WalkPlane whose splats
// reach a row of the range, in the same order. Only the rows of voxels whose splats may reach
// the range are walked; the others are passed over. They are found by their y, as the voxels of
// a plane come in row order (y, then x ascending), and each row starts afresh in WalkPlane.
int32_t WalkPlaneRows(const PlaneWalk& walk, const VoxelSlice& slice, const RowRange& rows,
                      SplatAnchor* anchors, AnchorBounds& bounds);

// How many voxels WalkPlaneRows steps over for the rows (those it passes over left out).
int32_t VoxelsWalkedForRows(const PlaneWalk& walk, const VoxelSlice& slice, const RowRange& rows);
