// The four objects of the clock face and the operation that builds them into the scene.
#pragma once

#include <cstdint>

#include "scene/voxel_object.h"

// Ring with crown and lettering, tick ring, minute hand, hour hand. Constructed statically in
// this order (ids 0..3 when nothing was constructed before them); BuildStartupScene replaces
// their members, ids included, by those of freshly built objects.
extern VoxelObject StartupObjects[4];

// Builds the four objects into StartupObjects, sets their pivots (object 1's also as the view
// pivot), appends them to TheViewState's scene with kind 2 and requests a full redraw (0x17).
// Returns 0.
int32_t BuildStartupScene();
