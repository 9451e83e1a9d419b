// A render pass split into chunks of buffer rows that the pass's threads take as they come (a
// thread slowed by another process takes fewer). Each chunk's rows are cleared, drawn and
// converted by one thread at a time, stage after stage, so no pixel is touched by two threads
// at once and each pixel sees the splats in their drawing order: the picture is the same as
// that of one thread, whatever the number of threads and chunks. The tests of RedrawFlags are
// made one at a time in their order, by whichever thread needs the next one first.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/view_state.h"
#include "platform/types.h"
#include "render/frame/buffer_size.h"
#include "render/frame/frame_tiles.h"
#include "render/pass/band_balance.h"
#include "render/pass/pass_plan.h"
#include "render/pass/pass_workers.h"
#include "render/projection/object_projection.h"
#include "render/shading/shading_rows.h"
#include "scene/voxel_object.h"

struct ObjectEntry {
  int32_t sceneIndex;
  const VoxelObject* object;
  bool drawable;
  ObjectProjection projection;
};

// One test of RedrawFlags, in the order of ProjectVoxelObject over the scene: on entry to an
// object (plane -1), then before each of its planes with a voxel list, which every chunk then
// walks and draws in its own rows.
struct Check {
  int32_t object;
  int32_t plane;
};

// What the bands work with, kept from pass to pass so that a pass allocates only when it grows:
// the objects and the order of the checks, each thread's room for a plane's anchors, its walks
// and their position tables, and the work guessed for each tile row.
struct BandScratch {
  std::vector<ObjectEntry> objects;
  std::vector<Check> checks;
  std::vector<SplatAnchor> anchors;
  std::vector<PlaneWalk> walks[MaxRenderThreads];
  std::vector<PositionStep> tables[MaxRenderThreads];
  int64_t guess[MaxTallBufferHeight / TileRows + 1] = {};
  RowSeconds rowSeconds;      // of the passes that project the scene
  RowSeconds keptRowSeconds;  // of those that keep the buffer and only convert
  // About how long the conversion took lately, all its chunks together: in the passes that
  // project the scene, and in those that only convert.
  double conversionSeconds = 0.0;
  double keptConversionSeconds = 0.0;
};

struct Renderer;

// The shade tables a pass recomputes, each with the inputs in force when its object came in
// list order: the objects' own, and the tables of the colours their voxels carry.
inline constexpr int32_t ShadeWorkCapacity = SceneCapacity + MaxVoxelColours;
struct ShadeWork {
  int32_t count = 0;
  ShadeInputs inputs[ShadeWorkCapacity];
  ShadeTable* tables[ShadeWorkCapacity];
};

// The least work of the rows, as the passes before measured it, worth a chunk of its own: less
// is done sooner than a helper can be woken for it, and a pass with less than two chunks' worth
// stays on the drawing thread. 0: every pass is shared among all threads, in as many chunks as
// they take (for the tests of the pictures on every thread count). Before any pass, or from
// the thread that runs passes.
inline constexpr double DefaultLeastChunkSeconds = 25e-6;
void SetLeastChunkWork(double seconds);

// How many of threads a pass of the plan shares its work among: no more than the chunks of
// worthwhile work its rows took in the passes like it before (all threads until that is
// learnt). Drawing thread.
int SharedPassThreads(Renderer& renderer, const PassPlan& plan, int threads);

// What comes after the buffer set-up and the objects' preparation, on the given number of
// threads: the clear (when the plan sets the buffers up), the shade tables, the projection of the
// view's first count scene entries at the plan's level (none when it keeps the buffer) and,
// unless the first entry was abandoned early, the conversion and the
// presentation in the window of the rectangle. Returns 1 when the first entry was abandoned
// early (the window keeps its picture), else 0. Drawing thread.
int RunBandedPass(Renderer& renderer, const ViewState& view, int32_t count, const RECTL& rect,
                  const PassPlan& plan, const ShadeWork& shade, uint32_t background, int threads);
