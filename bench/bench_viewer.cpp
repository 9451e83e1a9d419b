/*
 * Sets up a small viewer on the headless host and draws its passes directly on the calling thread.
 * ShowStartupView is the way in: it starts the viewer once, finds or makes the window of the
 * wanted size, binds the single shared renderer to it, composes the view and draws one full pass.
 * Later passes through BenchPass then work on that renderer and on the global view state.
 */
#include "bench/bench_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "app/drawing_thread.h"
#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/pass/render_pass.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"

namespace {

constexpr const char* BenchClass = "QuorbBench";

}  // namespace

void StartBenchViewer() {
  // The static's initialiser runs on the first call only, so each later call costs no more than a
  // check.
  static const bool started = [] {
    NormaliseConfiguredLight();
    BuildDirectionTable(32);
    WinSetHost(&DefaultHeadlessHost());
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    RequireBenchStep(WinRegisterClass(hab, BenchClass, WinDefWindowProc, 0, 0),
                     "the bench window class could not be registered");
    BuildStartupScene();
    // As in the viewer: the render windows' surfaces are the pictures' only copies.
    KeepPictureInWindowOnly();
    BenchRenderer().surface.windowOnly = true;
    return true;
  }();
  (void)started;
}

BenchWindow& BenchWindowOfSize(LONG width, LONG height) {
  static std::map<std::pair<LONG, LONG>, BenchWindow> windows;
  // A size asked for the first time gets an empty entry, recognised by its null window. References
  // into a map stay valid as other sizes are added, so callers may keep theirs.
  BenchWindow& w = windows[{width, height}];
  if (!w.window) {
    w.window = WinCreateWindow(HWND_DESKTOP, BenchClass, "", WS_VISIBLE, 0, 0, width, height,
                               nullptr, HWND_TOP, 1, nullptr, nullptr);
    SIZEL size{0, 0};
    w.ps =
        GpiCreatePS(nullptr, WinOpenWindowDC(w.window), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  }
  return w;
}

Renderer& BenchRenderer() {
  // Never deleted, so no destructor runs for it at exit.
  static auto* renderer = new Renderer;
  return *renderer;
}

int BenchPass(const RECTL& rect, uint32_t flags, bool quarter) {
  Renderer& renderer = BenchRenderer();
  const PassPlan plan = PlanForBuffer(flags, quarter, BufferStateFor(renderer, rect));
  return RenderPass(renderer, plan, TheViewState, rect);
}

RECTL BenchWindowRect(const BenchWindow& w) {
  RECTL rect{0, 0, 0, 0};
  RequireBenchStep(WinQueryWindowRect(w.window, &rect), "the bench window has no rectangle");
  return rect;
}

void RequireBenchStep(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "quorb-bench: %s\n", what);
  std::exit(1);
}

RECTL ShowStartupView(LONG width, LONG height, double zoom) {
  StartBenchViewer();
  BenchWindow& w = BenchWindowOfSize(width, height);
  SetRenderWindowPS(BenchRenderer(), w.ps);
  SetupColourMode(w.ps);
  const RECTL rect = BenchWindowRect(w);
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    const float z = static_cast<float>(zoom);
    // Replaces any earlier view by a pure scale, so that zoom does not build up from call to call:
    // 2.0 gives a factor of 2 on all three axes each time.
    TheViewState.viewMatrix = MatScale(Vec3{z, z, z});
  }
  const float angles[3] = {15.0f, -15.0f, 0.0f};
  ComposeViewForRect(rect, angles);
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    // BenchPass draws from TheViewState itself, so the composed matrix is made the current one
    // before the pass.
    TheViewState.viewMatrix = TheViewState.requestedMatrix;
  }
  // Drops pending requests; the pass below is given its flags as an argument.
  RedrawFlags.store(0);
  BenchPass(rect, RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL, false);
  return rect;
}

// Swaps the first four scene slots for the start-up objects and sets the count to 4. With six
// objects in the scene, slots 4 and 5 stay untouched and come back into use when the destructor
// restores the count.
ClockSceneOnly::ClockSceneOnly() : count_(TheViewState.scene.count.load()) {
  for (int32_t i = 0; i < 4; ++i) {
    items_[i] = TheViewState.scene.items[i];
    kinds_[i] = TheViewState.scene.kinds[i];
    TheViewState.scene.items[i] = &StartupObjects[i];
    TheViewState.scene.kinds[i] = 2;
  }
  TheViewState.scene.count.store(4);
}

// Puts back what the constructor found, so nested instances must end in reverse order of their
// creation.
ClockSceneOnly::~ClockSceneOnly() {
  for (int32_t i = 0; i < 4; ++i) {
    TheViewState.scene.items[i] = items_[i];
    TheViewState.scene.kinds[i] = kinds_[i];
  }
  TheViewState.scene.count.store(count_);
}
