// One move of a rotate drag as the person sees it: Drag/WxH's move (the dispatch of the pointer
// movement, the render cycle with its quarter-level pass and the tool's feedback) and then the
// Qt host's part on Qt's offscreen platform, up to the end of the window's paint into its
// backing store. Read it beside RenderPass/quarter/WxH/zoomZ of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "app/drawing_thread.h"
#include "bench/bench_viewer.h"
#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/tool_stack.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"

namespace {

// The Qt host of the benchmark program, opened on first use on this (the bench) thread.
Host* OffscreenQtHost() {
  static Host* host = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps these for as long as the host lives: the program's life.
    static int argc = 1;
    static char name[] = "quorb-bench";
    static char* argv[] = {name, nullptr};
    std::string error;
    std::unique_ptr<Host> opened = OpenQtHost(argc, argv, &error);
    if (!opened) std::fprintf(stderr, "quorb-bench: the Qt host did not open: %s\n", error.c_str());
    return opened.release();
  }();
  return host;
}

// The Qt host installed and a top-level window of the size shown through it while the
// benchmark runs; the headless host, which the other benchmarks use, back after it.
class QtWindowOfSize {
 public:
  QtWindowOfSize(Host& host, LONG width, LONG height) : host_(host) {
    WinSetHost(&host);
    window = WinCreateWindow(HWND_DESKTOP, "QuorbBench", "", WS_VISIBLE, 0, 0, width, height,
                             nullptr, HWND_TOP, 1, nullptr, nullptr);
    SIZEL size{0, 0};
    if (window)
      ps = GpiCreatePS(nullptr, WinOpenWindowDC(window), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  }
  ~QtWindowOfSize() {
    if (ps) GpiDestroyPS(ps);
    if (window) WinDestroyWindow(window);
    QtProcessEvents(host_);
    WinSetHost(&DefaultHeadlessHost());
  }
  QtWindowOfSize(const QtWindowOfSize&) = delete;
  QtWindowOfSize& operator=(const QtWindowOfSize&) = delete;

  // Runs the Qt host's events until the window has painted itself once more than `before`;
  // false if it never did.
  bool paintedSince(uint64_t before) {
    for (int round = 0; round < 1000; ++round) {
      QtProcessEvents(host_);
      if (QtPaintCount(host_, window) > before) return true;
    }
    return false;
  }

  HWND window = nullptr;
  HPS ps = nullptr;

 private:
  Host& host_;
};

void DragFrameBench(benchmark::State& state, LONG width, LONG height, double zoom) {
  StartBenchViewer();
  const ClockSceneOnly scene;
  Host* host = OffscreenQtHost();
  if (!host) {
    state.SkipWithError("the Qt host did not open on the offscreen platform");
    return;
  }
  QtWindowOfSize shown(*host, width, height);
  if (!shown.window || !shown.ps) {
    state.SkipWithError("the window could not be made through the Qt host");
    return;
  }
  UseRenderWindowPS(shown.ps);
  SetupColourMode(shown.ps);
  RECTL rect{0, 0, 0, 0};
  if (!WinQueryWindowRect(shown.window, &rect) || rect.xRight != width || rect.yTop != height) {
    state.SkipWithError("the window does not have the size asked for");
    return;
  }
  // The start-up view at the zoom, shown at full detail and painted.
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    const float z = static_cast<float>(zoom);
    TheViewState.viewMatrix = MatScale(Vec3{z, z, z});
  }
  const float angles[3] = {15.0f, -15.0f, 0.0f};
  ComposeViewForRect(rect, angles);
  RedrawFlags.store(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  RunRenderCycle(shown.window);
  if (!shown.paintedSince(0)) {
    state.SkipWithError("the window never painted its first frame");
    return;
  }

  // A trackball drag started just beside the pivot, the pointer going round it.
  const LONG cx = width / 2;
  const LONG cy = height / 2;
  DispatchMouseEvent(shown.window, nullptr, ToolCommandRotate, 0, cx + 10, cy);
  double angle = 0.0;
  bool allPainted = true;
  for (auto _ : state) {
    const uint64_t before = QtPaintCount(*host, shown.window);
    angle += 0.05;
    DispatchMouseEvent(shown.window, nullptr, ToolEventMove, 0, cx + LONG(60 * std::cos(angle)),
                       cy + LONG(60 * std::sin(angle)));
    RunRenderCycle(shown.window);
    allPainted = shown.paintedSince(before) && allPainted;
  }
  const DrawingRecord last = ReadDrawingRecord();
  if (!allPainted) state.SkipWithError("a move's frame was never painted");
  if (!last.lastPassQuarter || !(last.lastPassFlags & RF_RESHADE)) {
    state.SkipWithError("a move did not draw the quarter level with new shade tables");
  }
  DispatchMouseEvent(shown.window, nullptr, ToolEventClick, 0, cx, cy);
  RedrawFlags.store(0);
  if (TheToolStack.count != 0) state.SkipWithError("the rotate tool did not end");
}

const bool registered = [] {
  benchmark::RegisterBenchmark("DragFrame/1920x1080/zoom4", DragFrameBench, 1920, 1080, 4.0)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
