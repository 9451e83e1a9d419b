#include "app/snapshot/snapshot_render.h"

#include <mutex>

#include "app/clock_pose.h"
#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/display_surface.h"
#include "render/render_pass.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"

namespace {

constexpr uint32_t StartupRequest = RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL;
constexpr uint32_t PreviewRequest = RF_REPAINT | RF_RENDER | RF_RESHADE;

// One render cycle as the drawing thread runs it for a request: the request word taken,
// the requested view adopted, the pass run at the level the flags choose.
void RenderCycle(HWND window, const RECTL& rect, uint32_t request, bool quarter) {
  uint32_t flags = RedrawFlags.exchange(0) | request;
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    if (MatEquals(TheViewState.requestedMatrix, TheViewState.viewMatrix)) {
      flags |= RF_FULL_DETAIL;
    } else {
      TheViewState.viewMatrix = TheViewState.requestedMatrix;
    }
  }
  // The quarter level is what a pass without RF_FULL_DETAIL draws first.
  if (quarter) flags &= ~RF_FULL_DETAIL;
  PassFlags = flags;
  RefinePending = (flags & (RF_FULL_DETAIL | RF_KEEP_BUFFER)) == 0 ? 1 : 0;
  RenderPass(TheViewState, window, rect);
}

}  // namespace

int RenderSnapshot(const SnapshotOptions& options, std::vector<uint32_t>* pixels,
                   std::string* error) {
  // TheConfig holds the built-in defaults: no configuration file is read.
  NormaliseConfiguredLight();
  BuildDirectionTable(32);

  WinSetHost(&DefaultHeadlessHost());
  HAB hab = WinInitialize(0);
  if (!hab || !WinCreateMsgQueue(hab, 0) ||
      !WinRegisterClass(hab, "Quorb", WinDefWindowProc, 0, 0)) {
    *error = "the window services could not be started";
    return 1;
  }
  HWND window = WinCreateWindow(HWND_DESKTOP, "Quorb", "", WS_VISIBLE, 0, 0, options.width,
                                options.height, nullptr, HWND_TOP, 1, nullptr, nullptr);
  HDC context = window ? WinOpenWindowDC(window) : nullptr;
  SIZEL size{0, 0};
  HPS ps = context ? GpiCreatePS(hab, context, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC) : nullptr;
  if (!ps) {
    *error = "the render window could not be created";
    return 1;
  }
  SetRenderWindowPS(ps);
  SetupColourMode();

  BuildStartupScene();
  RECTL rect{0, 0, 0, 0};
  WinQueryWindowRect(window, &rect);
  ComposeViewForRect(rect, options.angles);
  RenderCycle(window, rect, StartupRequest, false);

  // The first tick: the hands at once, and in an odd minute the ring's spin, which the first
  // tick already applies unless the second is 0 (the saved time starts as all zeros).
  SetClockHands(options.hour, options.minute);
  if (options.minute % 2 == 1 && options.second != 0) SpinTickRing(options.second);
  RenderCycle(window, rect, options.quarter ? PreviewRequest : StartupRequest, options.quarter);

  auto surface = WinQueryWindowSurface(window);
  if (!surface) {
    *error = "the render window has no pixels";
    return 1;
  }
  std::lock_guard<std::mutex> guard(surface->mutex());
  if (surface->width() != options.width || surface->height() != options.height) {
    *error = "the render window does not have the requested size";
    return 1;
  }
  pixels->resize(static_cast<size_t>(options.width) * options.height);
  for (int32_t row = 0; row < options.height; ++row) {
    const uint32_t* source = surface->row(options.height - 1 - row);
    std::copy(source, source + options.width,
              pixels->begin() + static_cast<size_t>(row) * options.width);
  }
  return 0;
}
