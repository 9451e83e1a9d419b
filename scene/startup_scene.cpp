#include "scene/startup_scene.h"

#include <mutex>

#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "scene/density_generators.h"
#include "scene/object_creation.h"
#include "scene/object_kind.h"
#include "scene/scene_list.h"
#include "shell/redraw_requests.h"

// Constructed before the main routine in this order, and destroyed after it in reverse; the
// whole array lives in the file of BuildStartupScene so that linking the operation keeps it.
VoxelObject StartupObjects[4] = {
    {0, 0x1020FF, 200, 200, 50},
    {0, 0x1020FF, 200, 200, 50},
    {0, 0x1020FF, 200, 200, 50},
    {0, 0x1020FF, 200, 200, 50},
};

namespace {

constexpr int32_t Side = 240;
constexpr int32_t Planes = 50;

struct StartupRecipe {
  int32_t colour;
  DensityGenerator generator;
  int32_t threshold;
  Vec3 pivot;
};

// Ring, ticks, minute hand, hour hand. The pivot is the middle of the shared 240 x 240
// footprint, at plane 25 for the ring and the ticks and 20 for the hands, so that the four
// turn about one axis; it replaces the middle of the bounding box that the build computes.
const StartupRecipe Recipes[4] = {
    {0xFFFF00, GenerateClockCase, 44, {120.0f, 120.0f, 25.0f}},
    {0xFF9F45, GenerateClockTicks, 20, {120.0f, 120.0f, 25.0f}},
    {0xFFEF5F, GenerateMinuteHand, 40, {120.0f, 120.0f, 20.0f}},
    {0xEFFF5F, GenerateHourHand, 40, {120.0f, 120.0f, 20.0f}},
};

}  // namespace

int32_t BuildStartupScene() {
  for (int i = 0; i < 4; ++i) {
    const StartupRecipe& recipe = Recipes[i];
    VoxelObject& object = StartupObjects[i];
    // An object that cannot be made stays as it was (empty at the first build) and is listed all
    // the same: it draws nothing, and the others still show.
    static_cast<void>(
        CreateVoxelObject(&object, recipe.colour, Side, Side, Planes, recipe.generator, recipe.threshold));
    {
      // The clock turns the objects about their centres and the view about the pivot, both
      // under the view lock; each pivot is set before the object is published in the list.
      std::lock_guard<std::mutex> guard(ViewLock());
      object.centre = recipe.pivot;
      if (i == 0) TheViewState.pivot = recipe.pivot;
    }
    AddToScene(&TheViewState.scene, &object, KindVoxel);
  }
  RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  return 0;
}
