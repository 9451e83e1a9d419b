// One voxel object's projection for a pass, set up once and then drawn plane by plane: the
// walk that finds each plane's visible voxels and the drawer of their splats.
#pragma once

#include <cstddef>
#include <vector>

#include "render/frame/buffer_size.h"
#include "render/frame/frame_buffer.h"
#include "render/projection/plane_walk.h"
#include "render/projection/projection.h"
#include "render/projection/splat_drawers.h"
#include "scene/voxel_object.h"

struct Renderer;

struct ObjectProjection {
  const VoxelSlice* slices;  // of the level the pass draws
  PlaneWalk walk;
  SplatTarget target;
  AnchorDrawer draw;
};

// Sets the projection up for the object (its objectToView set for this pass) at the quarter
// level or the full one, all but the
// walk's position tables, which are left null for the caller to fill (FillPositionTables) where
// the thread that walks with them can keep them in its own cache. Returns false for an object
// that cannot be drawn (an id outside 0..254, no shade table, a volume wider or higher than
// ProjectionTableSize, no slices).
bool SetUpObjectProjection(Renderer& renderer, const VoxelObject& object, bool quarter,
                           ObjectProjection* projection);

// Fills the object's position tables for this pass, xRoom[i] = i x row 0 and yRoom[j] = j x
// row 1 of its objectToView, for i < sizeX and j < sizeY (at most ProjectionTableSize each).
void FillPositionTables(const VoxelObject& object, PositionStep* xRoom, PositionStep* yRoom);

// Marks the id in the frame buffer's ids: the buffer may now hold its tags. Done for an object
// once its drawing begins.
void MarkDrawnId(FrameBufferState* frame, int32_t id);
// The same for every id the object's voxels may carry: its own, or those of its colours.
void MarkDrawnIds(FrameBufferState* frame, const VoxelObject& object);

// Widens the frame buffer's coverage by the splats anchored inside the bounds, clipped to the
// buffer.
void CoverAnchors(FrameBufferState* frame, const BufferSize& size, const AnchorBounds& bounds,
                  SplatSize splat);

// What ProjectVoxelObject works with, kept from call to call: the position tables and the room
// for one plane's anchors.
struct ProjectionScratch {
  PositionStep xTable[ProjectionTableSize];
  PositionStep yTable[ProjectionTableSize];
  std::vector<SplatAnchor> anchors;
};
