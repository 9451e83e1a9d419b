// The processor time of a render pass on all of its threads (Google Benchmark's own CPU column
// counts the calling thread only), and where it goes: waiting within the pass (wait_ms), the
// helpers' time between passes (idle_ms), the wake-ups of sleeping threads made elsewhere
// (wake_ms, partly inside work_ms: the rest of what waiting costs), the work itself (work_ms)
// and, of that, the walks of the planes (walk_ms) and the copies each seat makes of the same
// tables (copy_ms). The voxels the walks step over against those of the planes
// (walked/plane_voxels) show how often the chunks walk the same voxels. What the pass's length
// loses to the drawing thread's waits (lost_..._ms, steady time) and the passes' median and
// 90th percentile lengths (p50_ms, p90_ms) show whether a slow pass waits for a thread or is
// slow throughout.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_viewer.h"
#include "render/pass/pass_statistics.h"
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
  static PassStatistics statistics;
  statistics.Clear();
  InstallPassStatistics(&statistics);
  std::vector<double> passMs;
  passMs.reserve(size_t{1} << 16);
  const double before = ProcessSeconds();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(BenchPass(rect, flags, quarter));
    const auto end = std::chrono::steady_clock::now();
    passMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  const double seconds = ProcessSeconds() - before;
  InstallPassStatistics(nullptr);
  // Milliseconds of all threads per pass, and figures per pass.
  const auto perPass = [&](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  const auto ms = [&](const std::atomic<int64_t>& nanos) { return perPass(nanos.load() / 1e6); };
  state.counters["process_ms"] = perPass(seconds * 1e3);
  state.counters["wait_ms"] = ms(statistics.waitNanos);
  const char* const kinds[] = {"wait_items_ms", "wait_gate_ms", "wait_turn_ms", "wait_end_ms"};
  for (int kind = 0; kind < 4; ++kind)
    state.counters[kinds[kind]] = ms(statistics.waitNanosOf[kind]);
  const char* const lost[] = {"lost_items_ms", "lost_gate_ms", "lost_turn_ms", "lost_end_ms"};
  for (int kind = 0; kind < 4; ++kind)
    state.counters[lost[kind]] = ms(statistics.callerWaitNanosOf[kind]);
  std::sort(passMs.begin(), passMs.end());
  const auto percentile = [&](size_t p) {
    return passMs.empty() ? 0.0 : passMs[(passMs.size() - 1) * p / 100];
  };
  state.counters["p50_ms"] = percentile(50);
  state.counters["p90_ms"] = percentile(90);
  state.counters["idle_ms"] = ms(statistics.idleNanos);
  state.counters["wake_ms"] = ms(statistics.wakeNanos);
  state.counters["work_ms"] = ms(statistics.workNanos);
  state.counters["walk_ms"] = ms(statistics.walkNanos);
  state.counters["copy_ms"] = ms(statistics.copyNanos);
  state.counters["walked"] = perPass(static_cast<double>(statistics.walkedVoxels.load()));
  state.counters["anchors"] = perPass(static_cast<double>(statistics.drawnAnchors.load()));
  state.counters["plane_voxels"] = perPass(static_cast<double>(statistics.planeVoxels.load()));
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
