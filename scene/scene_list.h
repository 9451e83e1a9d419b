// Appending to the scene list that the render pass draws in order.
#pragma once

#include <cstdint>

#include "geom/view_state.h"
#include "scene/voxel_object.h"

// Stores object and kind at the end of the list and sets the object's own kind to kind when
// it is one of the ObjectKind values (other kinds are kept in the list only). The new count is published
// after the entry, so a reader that loads it once sees only complete entries. Returns the
// new count, or 1 with nothing changed when the list is full or object is null.
int32_t AddToScene(SceneList* list, VoxelObject* object, int32_t kind);
