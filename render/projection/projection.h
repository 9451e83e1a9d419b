// Orthographic projection of a voxel object's surface voxels into the frame buffer with a
// depth test: each voxel that faces the viewer writes its depth and its object/normal tag into
// a small rectangle of pixels (its splat), keeping per pixel the nearest surface.
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "render/pass/pass_plan.h"
#include "scene/voxel_object.h"

struct Renderer;

// The pixels one voxel covers, anchored at its rounded position as the lower-left corner.
struct SplatSize {
  int width;
  int height;
  bool onePixel;
};

// The splat of voxels spaced step apart in x and y (1 or the quarter step) and one plane apart
// in z, for the view-space images r0, r1, r2 of one volume step in x, y and z.
SplatSize ComputeSplatSize(Vec3 r0, Vec3 r1, Vec3 r2, float step);

// The result of a pass abandoned at plane k of an object of sizeZ planes: 1 within the first
// tenth (10 k <= sizeZ), else 2.
int AbandonedResult(int32_t plane, int32_t sizeZ);

// The largest volume width and height the per-call position tables hold.
inline constexpr int ProjectionTableSize = 1024;

// Test seam (Renderer::requestProbe): when set, called just before each test of RedrawFlags,
// with the object and the plane about to be drawn (-1 for the test on entry), so that a test can
// let a request arrive at a chosen point of a pass. The calls of one pass come one after another
// in the order of the tests, on the drawing thread or on a helper of the pass. Null in the
// program.
using ProjectionRequestProbe = void (*)(const VoxelObject& object, int32_t plane);

// Draws the object (with its objectToView set for this pass) at the plan's level. Returns 0
// when done or when the plan keeps the buffer (nothing drawn), 1 when a
// pending redraw request stopped it before the first plane or within the first tenth of the
// planes, 2 when a request stopped it later. An object that cannot be drawn (an id outside
// 0..254, no shade table, a volume wider or higher than ProjectionTableSize) draws nothing.
// Widens the frame buffer's coverage by the pixels it may have written.
int ProjectVoxelObject(Renderer& renderer, const VoxelObject& object, const PassPlan& plan);
