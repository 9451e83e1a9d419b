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

bool KeepBufferAllowed(const RECTL& rect) {
  // A kept buffer of another size than the window needs would show a stale-sized picture; such
  // a pass rebuilds the buffers instead.
  int64_t width = static_cast<int64_t>(rect.xRight) - rect.xLeft;
  int64_t height = static_cast<int64_t>(rect.yTop) - rect.yBottom;
  int64_t needWidth = RoundedBufferExtent(width);
  int64_t needHeight = BufferHeightFor(height);
  return needWidth == BufferWidth && needHeight == BufferHeight;
}

// Sizes the buffers and sets the background's table; the frame buffer is cleared later.
void SetUpBuffers(const RECTL& rect, uint32_t background) {
  SizeDisplaySurface(rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
  if (!ObjectShadeTables[255]) {
    ObjectShadeTables[255] =
        static_cast<ShadeTable*>(std::calloc(BackgroundTableSize, sizeof(ShadeTable)));
    if (!ObjectShadeTables[255]) FailForMemory();
  }
  ObjectShadeTables[255][0] = static_cast<ShadeTable>(background);
  if (AllocateFrameBuffer() != 0) FailForMemory();
}

// The tables of the colours a model's voxels carry. Every colour of a model gets the highlight
// that the clock's first three objects have, so that no colour looks duller than its
// neighbour where two meet.
void AddColourTables(const VoxelColours& colours, Vec3 light, float brightness, ShadeWork* shade) {
  for (int32_t c = 0; c < colours.count && c < MaxVoxelColours; ++c) {
    if (!colours.tables[c] || shade->count >= ShadeWorkCapacity) continue;
    shade->inputs[shade->count] =
        ShadeInputs{TheShadeRotation, light, brightness, colours.colours[c], true};
    shade->tables[shade->count++] = colours.tables[c];
  }
}

// objectToView for every voxel object, then the shade rotation and (with RF_RESHADE) what each
// shade table is computed from, in list order. The model matrices are read under the view
// lock, since the clock rewrites them on the window thread.
void PrepareObjects(ViewState& view, int32_t count, Vec3 light, float brightness,
                    ShadeWork* shade) {
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    for (int32_t i = 0; i < count; ++i) {
      VoxelObject* object = view.scene.items[i];
      if (object && view.scene.kinds[i] == KindVoxel) {
        object->objectToView = MatMultiply(object->model, view.viewMatrix);
      }
    }
  }
  const bool reshade = (PassFlags & RF_RESHADE) && DirectionCount() > 0;
  shade->count = 0;
  // The pieces of one model share their colours (and their rotation): each colour's table is
  // computed once, with the first piece's rotation.
  const VoxelColours* colourSet = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    VoxelObject* object = view.scene.items[i];
    const int32_t kind = view.scene.kinds[i];
    if (!object || (kind != KindPlainZero && kind != KindPlain && kind != KindVoxel)) continue;
    if (!object->shadeTable) continue;
    if (kind == KindVoxel) PrepareShadeRotation(*object);
    if (!reshade) continue;
    shade->inputs[shade->count] =
        ShadeInputs{TheShadeRotation, light, brightness, object->colour, i >= 0 && i <= 2};
    shade->tables[shade->count++] = object->shadeTable;
    if (object->voxelColours && object->voxelColours != colourSet) {
      colourSet = object->voxelColours;
      AddColourTables(*colourSet, light, brightness, shade);
    }
  }
}

}  // namespace

int RenderPass(ViewState& view, HWND /*window*/, const RECTL& rect) {
  const Vec3 light = CopyLightDirection();
  const int32_t count = std::min(view.scene.count.load(std::memory_order_acquire), SceneCapacity);
  const uint32_t background = LoadBackgroundColour();
  if (count <= 0) {
    // The picture shows only the low three bytes of a colour; the fill must agree, even for a
    // colour with its high byte set (only a damaged configuration file holds one).
    WinFillRect(RenderWindowPS, &rect, static_cast<LONG>(background & 0xFFFFFFu));
    NoteWindowOverdrawn();
    return 0;
  }
  const ULONG start = WinGetCurrentTime(nullptr);
  // The helpers wake while the pass is set up.
  const int threads = RenderThreads();
  WakeHelpers(threads);

  if ((PassFlags & RF_KEEP_BUFFER) && !FirstPass && !KeepBufferAllowed(rect)) {
    PassFlags &= ~RF_KEEP_BUFFER;
  }
  const bool setUp = FirstPass || !(PassFlags & RF_KEEP_BUFFER);
  if (setUp) SetUpBuffers(rect, background);
  FirstPass = 0;

  static ShadeWork shade;
  PrepareObjects(view, count, light, LoadLampBrightness(), &shade);
  const uint32_t tableBackground = static_cast<uint32_t>(ObjectShadeTables[255][0]);
  if (RunBandedPass(view, count, rect, setUp, shade, tableBackground, threads) != 0) return 1;

  char text[32];
  std::snprintf(text, sizeof text, "%.3f", (WinGetCurrentTime(nullptr) - start) / 1000.0);
  SetStatusText(nullptr, text, 2);
  return 0;
}
