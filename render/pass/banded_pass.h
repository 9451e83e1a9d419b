// A render pass split into bands of buffer rows, one thread per band. Every band clears, draws
// and converts only its own rows, so no pixel is touched by two threads and each pixel sees
// the splats in their drawing order: the picture is the same as that of one thread, whatever
// the number of bands. The tests of RedrawFlags are made one at a time in their order, by
// whichever band needs the next one first.
#pragma once

#include <cstdint>

#include "geom/view_state.h"
#include "platform/types.h"
#include "render/shading/shading_rows.h"
#include "scene/voxel_object.h"

// The shade tables a pass recomputes, each with the inputs in force when its object came in
// list order: the objects' own, and the tables of the colours their voxels carry.
inline constexpr int32_t ShadeWorkCapacity = SceneCapacity + MaxVoxelColours;
struct ShadeWork {
  int32_t count = 0;
  ShadeInputs inputs[ShadeWorkCapacity];
  ShadeTable* tables[ShadeWorkCapacity];
};

// What comes after the buffer set-up and the objects' preparation, on the given number of
// bands: the clear (when clear is set), the shade tables, the projection of the view's first
// count scene entries and, unless the first entry was abandoned early, the conversion and the
// presentation in the window of the rectangle. Returns 1 when the first entry was abandoned
// early (the window keeps its picture), else 0. Drawing thread.
int RunBandedPass(const ViewState& view, int32_t count, const RECTL& rect, bool clear,
                  const ShadeWork& shade, uint32_t background, int bands);
