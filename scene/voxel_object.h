// The renderable voxel object: per plane, the list of its surface voxels with a quantised
// normal direction, at the full level and at the quarter level (every fourth voxel in x, y).
#pragma once

#include <atomic>
#include <cstdint>

#include "geom/matrix.h"
#include "geom/vector.h"
#include "scene/object_kind.h"

// One entry per normal index: -1 for a direction facing away from the viewer, else 0x00RRGGBB.
using ShadeTable = int32_t;

struct SurfaceVoxel {
  int16_t x;            // full-level coordinates in both levels
  int16_t y;
  int16_t normalIndex;  // index into the normal direction table
  int16_t spare;        // 0
};
static_assert(sizeof(SurfaceVoxel) == 8);

struct VoxelSlice {
  int32_t count;        // surface voxels in the plane
  int32_t plane;
  int32_t planeAgain;   // same value as plane
  float reservedA;
  float reservedB;
  float planeZ;         // plane as a float
  SurfaceVoxel* voxels;  // count entries in row order (y, then x), room for count + 1; null when count is 0
};

// The part shared with the plain scene-object kind (KindPlain).
struct SceneObject {
  int32_t id;       // index into ObjectShadeTables; below 255
  int32_t kind;     // an ObjectKind: KindPlain for the base part alone, KindVoxel
  int32_t colour;   // 0x00RRGGBB
  Vec3 centre;      // the point the clock turns the object about
  Vec3 boundsMin;   // of the full level's surface voxels
  Vec3 boundsMax;
  Vec3 spareVector;
  Mat4 model;       // the object's own transform in scene space
  Mat4 objectToView;  // model x view, written by the render pass
  ShadeTable* shadeTable;  // DirectionCount() entries at construction; owned
};

// The colours of an object whose surface voxels carry their own: a voxel's spare member holds
// the id (0..254) under which ObjectShadeTables finds its colour's shade table. The colour
// tables are filled by the render pass like the objects' own, with the object's rotation.
constexpr int32_t MaxVoxelColours = 255;
struct VoxelColours {
  int32_t count = 0;
  int32_t ids[MaxVoxelColours] = {};
  int32_t colours[MaxVoxelColours] = {};  // 0x00RRGGBB
  ShadeTable* tables[MaxVoxelColours] = {};  // DirectionCount() entries each; not owned here
};

struct VoxelObject : SceneObject {
  // id 0 asks for the next automatic id (the number of live scene objects). Builds the
  // normal direction table with 64 bands if none exists, allocates a shade table of
  // DirectionCount() entries and registers it in ObjectShadeTables[id] (ids 0..254 only;
  // 255 is the background's), and sizeZ empty slices per level. A failed allocation leaves
  // that pointer null. Adds 1 to VoxelObjectCount.
  VoxelObject(int32_t id, int32_t colour, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
  // Releases the voxel lists, both slice arrays and the shade table (and its registration),
  // and subtracts 1 from VoxelObjectCount.
  ~VoxelObject();
  // Objects own their lists; a whole-record copy is made only by MoveVoxelObject.
  VoxelObject(const VoxelObject&) = delete;
  VoxelObject& operator=(const VoxelObject&) = delete;

  int32_t sizeX;
  int32_t sizeY;
  int32_t sizeZ;
  VoxelSlice* fullSlices;     // sizeZ records; owned
  VoxelSlice* quarterSlices;  // sizeZ records; owned
  int32_t spareInt;
  float quarterStep;          // 4.0: the quarter level's voxel spacing in full-level units
  // Null: every voxel shows in the object's own colour under its id. Otherwise the voxels
  // carry the ids of these colours, and the object's own table serves only to tell which
  // directions face the viewer. Not owned.
  const VoxelColours* voxelColours;
};

// The number of live scene objects; the next automatic id. Objects are made on more than one
// thread at a time (the start-up build and a model load), hence atomic.
extern std::atomic<int32_t> VoxelObjectCount;
// Entry id points to the shade table of the object with that id; entry 255 is the background's.
extern ShadeTable* ObjectShadeTables[256];

// The target takes every member of source, its id and shade-table registration included, as
// a whole-record copy. With releaseHeld, what the target held before (its lists, slice arrays
// and shade table, and that table's registration) is released first; without, it is left as
// it was, for a target that a render pass may still be drawing. The source record's storage
// (made with new) is then released without running its destructor: its members now belong to
// the target, its id stays taken and VoxelObjectCount is unchanged.
void MoveVoxelObject(VoxelObject& target, VoxelObject* source, bool releaseHeld);
