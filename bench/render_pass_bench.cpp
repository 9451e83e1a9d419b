// Render pass benchmarks: the start-up clock rendered into a headless render window, each
// beside its floor (clearing a frame buffer and writing a picture of the same size with plain
// memset and memcpy), so that a pass reads as a ratio to what touching every pixel once costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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
#include "render/frame/frame_buffer.h"
#include "render/pass/pass_workers.h"
#include "render/pass/render_pass.h"
#include "render/vector_way.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"

namespace {

enum class PassKind { full, quarter, reshade };

// way: the vector way to force, or none for the best the machine has.
void RenderPassBench(benchmark::State& state, LONG width, LONG height, double zoom, PassKind kind,
                     int threads, std::optional<VectorWay> way) {
  if (way && !ForceVectorWay(*way)) {
    state.SkipWithError((std::string("this machine has no ") + VectorWayName(*way) + " way").c_str());
    return;
  }
  SetRenderThreads(threads);
  const RECTL rect = ShowStartupView(width, height, zoom);
  const uint32_t flags = kind == PassKind::full ? 0x17u : kind == PassKind::quarter ? 0x07u : 0x26u;
  const bool quarter = kind == PassKind::quarter;
  for (auto _ : state) benchmark::DoNotOptimize(BenchPass(rect, flags, quarter));
  StopForcingVectorWay();
}

void FloorBench(benchmark::State& state, LONG width, LONG height) {
  const size_t pixels = static_cast<size_t>(RoundedBufferExtent(width)) *
                        static_cast<size_t>(BufferHeightFor(height));
  auto* frame = static_cast<unsigned char*>(std::malloc(pixels * sizeof(FramePixel)));
  auto* source = static_cast<unsigned char*>(std::malloc(pixels * 3));
  auto* picture = static_cast<unsigned char*>(std::malloc(pixels * 3));
  std::memset(source, 0x5A, pixels * 3);
  for (auto _ : state) {
    std::memset(frame, 0, pixels * sizeof(FramePixel));
    std::memcpy(picture, source, pixels * 3);
    benchmark::DoNotOptimize(frame);
    benchmark::DoNotOptimize(picture);
    benchmark::ClobberMemory();
  }
  std::free(frame);
  std::free(source);
  std::free(picture);
}

// Registers the benchmarks under their fixed names: one thread unless the name ends in
// /threadsN, the machine's best vector instructions unless it ends in /avx2 or /plain.
const bool registered = [] {
  const std::pair<LONG, LONG> sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
  for (auto [width, height] : sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    benchmark::RegisterBenchmark(("Floor/" + size).c_str(), FloorBench, width, height)
        ->Unit(benchmark::kMillisecond);
    for (int threads : {1, 2, 4}) {
      const std::optional<VectorWay> ways[] = {std::nullopt, VectorWay::Avx2, VectorWay::Plain};
      for (std::optional<VectorWay> way : ways) {
        // The forced ways once, on one thread and at the size the goals are set for.
        if (way && (threads != 1 || width != 1920)) continue;
        const std::string suffix = (threads == 1 ? "" : "/threads" + std::to_string(threads)) +
                                   (way ? std::string("/") + VectorWayName(*way) : "");
        for (int zoom : {1, 3, 4}) {
          const std::string at = size + "/zoom" + std::to_string(zoom) + suffix;
          benchmark::RegisterBenchmark(("RenderPass/full/" + at).c_str(), RenderPassBench, width,
                                       height, double(zoom), PassKind::full, threads, way)
              ->Unit(benchmark::kMillisecond);
          benchmark::RegisterBenchmark(("RenderPass/quarter/" + at).c_str(), RenderPassBench, width,
                                       height, double(zoom), PassKind::quarter, threads, way)
              ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("RenderPass/reshade/" + size + suffix).c_str(),
                                     RenderPassBench, width, height, 1.0, PassKind::reshade,
                                     threads, way)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace
