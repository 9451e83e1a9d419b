// One resize step of the render window, as the render cycle meets it: the window takes the
// other size through WinSetWindowPos (its surface changes size with it), the cycle finds a
// rectangle that differs from the last one and plans a full pass, which sizes the buffers,
// draws, converts and presents the whole picture. The steps alternate between two sizes, so
// that every iteration is a size change. Read it beside Floor/WxH of the same run.
#include <benchmark/benchmark.h>

#include "bench/bench_viewer.h"
#include "platform/win/window_tree.h"
#include "render/frame/display_surface.h"
#include "render/pass/pass_plan.h"
#include "render/pass/pass_workers.h"
#include "render/pass/render_pass.h"
#include "render/pass/renderer.h"
#include "geom/view_state.h"

namespace {

void ResizeBench(benchmark::State& state, LONG width, LONG height, LONG otherWidth,
                 LONG otherHeight) {
  SetRenderThreads(1);
  ShowStartupView(width, height, 1.0);
  BenchWindow& w = BenchWindowOfSize(width, height);
  Renderer& renderer = BenchRenderer();
  bool large = true;
  for (auto _ : state) {
    large = !large;
    RequireBenchStep(WinSetWindowPos(w.window, nullptr, 0, 0, large ? width : otherWidth,
                                     large ? height : otherHeight, SWP_SIZE),
                     "the bench window could not be sized");
    const RECTL rect = BenchWindowRect(w);
    // What the render cycle plans for a window whose size changed, nothing else asked.
    const PassPlan plan =
        PlanPass(PassInputs{0, false, true, false, BufferStateFor(renderer, rect)});
    benchmark::DoNotOptimize(RenderPass(renderer, plan, TheViewState, rect));
  }
  // The window is left at its own size for the benchmarks that use it after.
  RequireBenchStep(WinSetWindowPos(w.window, nullptr, 0, 0, width, height, SWP_SIZE),
                   "the bench window could not be sized back");
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Resize/3840x2160", ResizeBench, 3840, 2160, 3600, 2000)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
