// One voxel object's projection for a pass, set up once and then drawn plane by plane: the
// walk that finds each plane's visible voxels and the drawer of their splats.
#pragma once

#include <cstddef>

#include "render/projection/plane_walk.h"
#include "render/projection/splat_drawers.h"
#include "scene/voxel_object.h"

struct ObjectProjection {
  const VoxelSlice* slices;  // of the level RefinePending chooses
  PlaneWalk walk;
  SplatTarget target;
  AnchorDrawer draw;
};

// Sets the projection up for the object (its objectToView set for this pass), all but the
// walk's position tables, which are left null for the caller to fill (FillPositionTables) where
// the thread that walks with them can keep them in its own cache. Returns false for an object
// that cannot be drawn (an id outside 0..254, no shade table, a volume wider or higher than
// ProjectionTableSize, no slices).
bool SetUpObjectProjection(const VoxelObject& object, ObjectProjection* projection);

// Fills the object's position tables for this pass, xRoom[i] = i x row 0 and yRoom[j] = j x
// row 1 of its objectToView, for i < sizeX and j < sizeY (at most ProjectionTableSize each).
void FillPositionTables(const VoxelObject& object, Vec3* xRoom, Vec3* yRoom);

// Marks the id in FrameBufferIds: the buffer may now hold its tags. Done for an object once its
// drawing begins.
void MarkDrawnId(int32_t id);
// The same for every id the object's voxels may carry: its own, or those of its colours.
void MarkDrawnIds(const VoxelObject& object);

// Widens FrameBufferCoverage by the splats anchored inside the bounds, clipped to the buffer.
void CoverAnchors(const AnchorBounds& bounds, SplatSize splat);

// Room for count anchors, kept from call to call and grown when needed (an allocation failure
// ends the process as for the other buffers). Drawing thread only.
SplatAnchor* AnchorRoom(size_t count);
