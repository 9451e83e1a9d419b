// Startup/FirstFrame: from the start of the viewer's main routine on the headless host to the
// first frame's pixels in its render window, measured in a fresh process for every start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    FILE* probe = popen(QUORB_FIRST_FRAME_PROGRAM, "r");
    long long microseconds = -1;
    if (!probe || std::fscanf(probe, "%lld", &microseconds) != 1 || pclose(probe) != 0 ||
        microseconds < 0) {
      state.SkipWithError("quorb-first-frame failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(microseconds) / 1e6);
  }
}
BENCHMARK(FirstFrame)->Name("Startup/FirstFrame")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
