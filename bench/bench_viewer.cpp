#include "bench/bench_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "geom/light.h"
#include "geom/normal_directions.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/pass/render_pass.h"
#include "scene/startup_scene.h"

namespace {

constexpr const char* BenchClass = "QuorbBench";

}  // namespace

void StartBenchViewer() {
  static const bool started = [] {
    NormaliseConfiguredLight();
    BuildDirectionTable(32);
    WinSetHost(&DefaultHeadlessHost());
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    RequireBenchStep(WinRegisterClass(hab, BenchClass, WinDefWindowProc, 0, 0),
                     "the bench window class could not be registered");
    BuildStartupScene();
    return true;
  }();
  (void)started;
}

BenchWindow& BenchWindowOfSize(LONG width, LONG height) {
  static std::map<std::pair<LONG, LONG>, BenchWindow> windows;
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
