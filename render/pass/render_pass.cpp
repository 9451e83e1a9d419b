#include "render/pass/render_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_lock.h"
#include "platform/dos/memory_failure.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/pass/banded_pass.h"
#include "render/pass/pass_workers.h"
#include "render/shading/shading.h"
#include "render/shading/shading_rows.h"
#include "scene/object_kind.h"
#include "scene/voxel_object.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

namespace {

// Room of the background's table; only entry 0 is read.
constexpr int BackgroundTableSize = 16;

// Sizes the buffers and sets the background's table; the frame buffer is cleared later.
void SetUpBuffers(Renderer& renderer, const RECTL& rect, uint32_t background) {
  SizeDisplaySurface(renderer, rect);
  if (!ObjectShadeTables[255]) {
    ObjectShadeTables[255] =
        static_cast<ShadeTable*>(std::calloc(BackgroundTableSize, sizeof(ShadeTable)));
    if (!ObjectShadeTables[255]) FailForMemory();
  }
  ObjectShadeTables[255][0] = static_cast<ShadeTable>(background);
  if (AllocateFrameBuffer(&renderer.frame, renderer.size) != 0) FailForMemory();
}

// The tables of the colours a model's voxels carry. Every colour of a model gets the highlight
// that the clock's first three objects have, so that no colour looks duller than its
// neighbour where two meet.
void AddColourTables(const VoxelColours& colours, const ShadeRotation& rotation, Vec3 light,
                     float brightness, ShadeWork* shade) {
  for (int32_t c = 0; c < colours.count && c < MaxVoxelColours; ++c) {
    if (!colours.tables[c] || shade->count >= ShadeWorkCapacity) continue;
    shade->inputs[shade->count] =
        ShadeInputs{rotation, light, brightness, colours.colours[c], true};
    shade->tables[shade->count++] = colours.tables[c];
  }
}

// objectToView for every voxel object, then the shade rotation and (with RF_RESHADE) what each
// shade table is computed from, in list order. The model matrices are read under the view
// lock, since the clock rewrites them on the window thread.
void PrepareObjects(ViewState& view, int32_t count, bool reshadeAsked, Vec3 light,
                    float brightness, ShadeRotation* rotation, ShadeWork* shade) {
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    for (int32_t i = 0; i < count; ++i) {
      VoxelObject* object = view.scene.items[i];
      if (object && view.scene.kinds[i] == KindVoxel) {
        object->objectToView = MatMultiply(object->model, view.viewMatrix);
      }
    }
  }
  const bool reshade = reshadeAsked && DirectionCount() > 0;
  shade->count = 0;
  // The pieces of one model share their colours (and their rotation): each colour's table is
  // computed once, with the first piece's rotation.
  const VoxelColours* colourSet = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    VoxelObject* object = view.scene.items[i];
    const int32_t kind = view.scene.kinds[i];
    if (!object || (kind != KindPlainZero && kind != KindPlain && kind != KindVoxel)) continue;
    if (!object->shadeTable) continue;
    if (kind == KindVoxel) *rotation = ShadeRotationOf(*object);
    if (!reshade) continue;
    shade->inputs[shade->count] =
        ShadeInputs{*rotation, light, brightness, object->colour, i >= 0 && i <= 2};
    shade->tables[shade->count++] = object->shadeTable;
    if (object->voxelColours && object->voxelColours != colourSet) {
      colourSet = object->voxelColours;
      AddColourTables(*colourSet, *rotation, light, brightness, shade);
    }
  }
}

}  // namespace

int RenderPass(Renderer& renderer, const PassPlan& plan, ViewState& view, const RECTL& rect) {
  // Until it presents, the pass changes the buffers and the shade tables under the window's
  // last picture.
  renderer.surface.frameShown = false;
  const Vec3 light = CopyLightDirection();
  const int32_t count = std::min(view.scene.count.load(std::memory_order_acquire), SceneCapacity);
  const uint32_t background = LoadBackgroundColour();
  if (count <= 0) {
    // The picture shows only the low three bytes of a colour; the fill must agree, even for a
    // colour with its high byte set (only a damaged configuration file holds one).
    WinFillRect(renderer.surface.windowPS, &rect, static_cast<LONG>(background & 0xFFFFFFu));
    NoteWindowOverdrawn();
    return 0;
  }
  const ULONG start = WinGetCurrentTime(nullptr);
  // The helpers wake while the pass is set up.
  const int threads = RenderThreads();
  WakeHelpers(SharedPassThreads(renderer, plan, threads));

  if (plan.setUpBuffers) SetUpBuffers(renderer, rect, background);
  renderer.buffersSetUp = true;

  PrepareObjects(view, count, plan.flags & RF_RESHADE, light, LoadLampBrightness(),
                 &renderer.shadeRotation, &renderer.shade);
  const uint32_t tableBackground = static_cast<uint32_t>(ObjectShadeTables[255][0]);
  if (RunBandedPass(renderer, view, count, rect, plan, renderer.shade, tableBackground, threads) !=
      0) {
    return 1;
  }

  char text[32];
  std::snprintf(text, sizeof text, "%.3f", (WinGetCurrentTime(nullptr) - start) / 1000.0);
  SetStatusText(nullptr, text, 2);
  return 0;
}
