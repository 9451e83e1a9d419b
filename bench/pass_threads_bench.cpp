// The processor time of a render pass on all of its threads (Google Benchmark's own CPU column
// counts the calling thread only): the waiting of the helpers shows as the difference between
// the passes on several threads and on one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/bench_viewer.h"
#include "render/pass/pass_workers.h"

namespace {

enum class PassKind { full, quarter, reshade };

// User and system time of every thread of the process so far, in seconds.
double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PassThreadsBench(benchmark::State& state, LONG width, LONG height, double zoom, PassKind kind,
                      int threads) {
  SetRenderThreads(threads);
  const RECTL rect = ShowStartupView(width, height, zoom);
  const uint32_t flags = kind == PassKind::full ? 0x17u : kind == PassKind::quarter ? 0x07u : 0x26u;
  const bool quarter = kind == PassKind::quarter;
  const double before = ProcessSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(BenchPass(rect, flags, quarter));
  // Milliseconds of all threads per pass.
  state.counters["process_ms"] =
      benchmark::Counter((ProcessSeconds() - before) * 1e3, benchmark::Counter::kAvgIterations);
}

// PassThreads/<kind>/1920x1080[/zoomN]/threadsN.
const bool registered = [] {
  for (int threads : {1, 2, 4}) {
    const std::string suffix = "/threads" + std::to_string(threads);
    benchmark::RegisterBenchmark(("PassThreads/full/1920x1080/zoom1" + suffix).c_str(),
                                 PassThreadsBench, 1920, 1080, 1.0, PassKind::full, threads)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PassThreads/quarter/1920x1080/zoom4" + suffix).c_str(),
                                 PassThreadsBench, 1920, 1080, 4.0, PassKind::quarter, threads)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PassThreads/reshade/1920x1080" + suffix).c_str(),
                                 PassThreadsBench, 1920, 1080, 1.0, PassKind::reshade, threads)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
