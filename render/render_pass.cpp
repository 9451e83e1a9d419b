#include "render/render_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_lock.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "render/conversion.h"
#include "render/display_surface.h"
#include "render/frame_buffer.h"
#include "render/pixel_region.h"
#include "render/projection.h"
#include "render/render_memory.h"
#include "render/shading.h"
#include "scene/voxel_object.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

namespace {

constexpr int32_t KindPlain0 = 0;
constexpr int32_t KindPlain1 = 1;
constexpr int32_t KindVoxel = 2;
// Room of the background's table; only entry 0 is read.
constexpr int BackgroundTableSize = 16;

// The window size of the last presentation: a window of another size holds pixels that the
// picture has never covered.
LONG presentedWidth = -1;
LONG presentedHeight = -1;

bool KeepBufferAllowed(const RECTL& rect) {
  // A kept buffer of another size than the window needs would show a stale-sized picture; such
  // a pass rebuilds the buffers instead.
  int64_t width = static_cast<int64_t>(rect.xRight) - rect.xLeft;
  int64_t height = static_cast<int64_t>(rect.yTop) - rect.yBottom;
  int64_t needWidth = RoundedBufferExtent(width);
  int64_t needHeight = BufferHeightFor(height);
  return needWidth == BufferWidth && needHeight == BufferHeight;
}

void SetUpBuffers(const RECTL& rect, uint32_t background) {
  SizeDisplaySurface(rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
  if (!ObjectShadeTables[255]) {
    ObjectShadeTables[255] =
        static_cast<ShadeTable*>(std::calloc(BackgroundTableSize, sizeof(ShadeTable)));
    if (!ObjectShadeTables[255]) FailRenderAllocation();
  }
  ObjectShadeTables[255][0] = static_cast<ShadeTable>(background);
  if (AllocateFrameBuffer() != 0) FailRenderAllocation();
  ClearFrameBuffer();
}

// objectToView for every voxel object, then the shade rotation and (with RF_RESHADE) the shade
// tables in list order. The model matrices are read under the view lock, since the clock
// rewrites them on the window thread.
void PrepareObjects(ViewState& view, int32_t count, Vec3 light, float brightness) {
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
  for (int32_t i = 0; i < count; ++i) {
    VoxelObject* object = view.scene.items[i];
    const int32_t kind = view.scene.kinds[i];
    if (!object || (kind != KindPlain0 && kind != KindPlain1 && kind != KindVoxel)) continue;
    if (!object->shadeTable) continue;
    if (kind == KindVoxel) PrepareShadeRotation(*object);
    if (reshade) ComputeShadeTable(*object, i, light, brightness);
  }
}

// Projects the voxel objects in list order. Returns 1 when the first entry was abandoned
// early (nothing new may be shown), else 0.
int ProjectScene(ViewState& view, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    VoxelObject* object = view.scene.items[i];
    if (!object || view.scene.kinds[i] != KindVoxel) continue;
    int result = ProjectVoxelObject(*object);
    if (result == 0) continue;
    if (result == 1 && i == 0) return 1;
    break;
  }
  return 0;
}

// Converts the frame buffer into the picture and shows it: the changed part straight in the
// window where it still shows the last picture, else through the bitmap.
void ConvertAndShow(const RECTL& rect, uint32_t background) {
  const LONG width = rect.xRight - rect.xLeft;
  const LONG height = rect.yTop - rect.yBottom;
  const ConversionPlan plan = PlanConversion(background);
  const bool convertedAll =
      plan.whole || RegionEquals(plan.bounds, RECTL{0, 0, BufferWidth, BufferHeight});
  const bool recreate = !BitmapMatchesBuffer();
  const bool keepsPicture = !recreate && !convertedAll && WindowShowsPicture() &&
                            width == presentedWidth && height == presentedHeight;
  DirectPresentation direct;
  const bool straight = keepsPicture && BeginDirectPresentation(RenderWindowPS, &direct);

  ConversionTables tables;
  TakeConversionTables(&tables);
  ConvertRows(plan, 0, BufferHeight, tables, straight ? direct.pixels : WindowPixels{});
  NoteConversion(background);

  if (straight) {
    EndDirectPresentation(&direct, plan.bounds);
  } else if (keepsPicture) {
    PresentImageRegion(RenderWindowPS, plan.bounds);
  } else {
    PresentImage(RenderWindowPS, recreate ? 1 : 0);
  }
  presentedWidth = width;
  presentedHeight = height;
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

  if ((PassFlags & RF_KEEP_BUFFER) && !FirstPass && !KeepBufferAllowed(rect)) {
    PassFlags &= ~RF_KEEP_BUFFER;
  }
  if (FirstPass || !(PassFlags & RF_KEEP_BUFFER)) SetUpBuffers(rect, background);
  FirstPass = 0;

  PrepareObjects(view, count, light, LoadLampBrightness());
  if (ProjectScene(view, count) != 0) return 1;

  ConvertAndShow(rect, static_cast<uint32_t>(ObjectShadeTables[255][0]));

  char text[32];
  std::snprintf(text, sizeof text, "%.3f", (WinGetCurrentTime(nullptr) - start) / 1000.0);
  SetStatusText(nullptr, text, 2);
  return 0;
}
