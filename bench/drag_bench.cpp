// One move of a rotate drag carried through to the window's pixels, as the program runs it:
// the dispatch of the pointer movement, the drawing thread's adoption of the new view, the
// quarter-level pass with new shade tables, and the tool's feedback over the frame. Read it
// beside Floor/WxH of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "app/drawing_thread.h"
#include "bench/bench_viewer.h"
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
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/tool_stack.h"

namespace {

void DragBench(benchmark::State& state, LONG width, LONG height) {
  StartBenchViewer();
  const ClockSceneOnly scene;
  BenchWindow& w = BenchWindowOfSize(width, height);
  UseRenderWindowPS(w.ps);
  SetupColourMode(w.ps);
  const RECTL rect = BenchWindowRect(w);
  // The start-up view, shown at full detail.
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    TheViewState.viewMatrix = MatIdentity();
  }
  const float angles[3] = {15.0f, -15.0f, 0.0f};
  ComposeViewForRect(rect, angles);
  RedrawFlags.store(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  RunRenderCycle(w.window);

  // A trackball drag started just beside the pivot, the pointer going round it.
  const LONG cx = width / 2;
  const LONG cy = height / 2;
  DispatchMouseEvent(w.window, nullptr, ToolCommandRotate, 0, cx + 10, cy);
  double angle = 0.0;
  for (auto _ : state) {
    angle += 0.05;
    DispatchMouseEvent(w.window, nullptr, ToolEventMove, 0, cx + LONG(60 * std::cos(angle)),
                       cy + LONG(60 * std::sin(angle)));
    RunRenderCycle(w.window);
  }
  const DrawingRecord last = ReadDrawingRecord();
  if (!last.lastPassQuarter || !(last.lastPassFlags & RF_RESHADE)) {
    state.SkipWithError("a move did not draw the quarter level with new shade tables");
  }
  // Clicked off, so that the next size starts with no tool.
  DispatchMouseEvent(w.window, nullptr, ToolEventClick, 0, cx, cy);
  RedrawFlags.store(0);
  if (TheToolStack.count != 0) state.SkipWithError("the rotate tool did not end");
}

const bool registered = [] {
  const std::pair<LONG, LONG> sizes[] = {{640, 480}, {1920, 1080}};
  for (auto [width, height] : sizes) {
    const std::string name = "Drag/" + std::to_string(width) + "x" + std::to_string(height);
    benchmark::RegisterBenchmark(name.c_str(), DragBench, width, height)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
