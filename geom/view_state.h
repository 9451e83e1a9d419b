// The view record shared by the window thread and the drawing thread, with the scene list
// at its end, so that a render pass reaches the view and the objects through one record.
#pragma once

#include <atomic>
#include <cstdint>

#include "geom/matrix.h"
#include "geom/vector.h"

struct VoxelObject;

constexpr int32_t SceneCapacity = 16;

struct SceneList {
  // Entries 0..count-1 are valid. count is published after the entry it counts (release),
  // and read with acquire, so a reader that loads it once sees only complete entries.
  std::atomic<int32_t> count{0};
  VoxelObject* items[SceneCapacity] = {};  // not owned
  int32_t kinds[SceneCapacity] = {};
};

struct ViewState {
  // Built from the corners of a default scene box: pivot is its middle, halfExtent half its
  // largest side; every matrix starts as the identity.
  ViewState(Vec3 boxMin, Vec3 boxMax);

  Vec3 pivot;  // set by the scene build; read and written under ViewLock() once threads run
  float halfExtent;
  Mat4 viewMatrix;       // the view a render pass uses; written only by the drawing thread
  Mat4 toolStartMatrix;  // the view when a mouse tool started
  Mat4 requestedMatrix;  // the view asked for by commands and tools
  SceneList scene;
};

// The one view record of the process, constructed from the box (0,0,0)-(201,201,201).
extern ViewState TheViewState;
