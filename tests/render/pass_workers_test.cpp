#include "render/pass/pass_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Rounds {
  explicit Rounds(int bands) : barrier(bands) {}
  BandBarrier barrier;
  std::atomic<int> runs[MaxRenderThreads] = {};
  std::atomic<int> sum{0};
  std::thread::id callerThread;
  std::atomic<bool> bandZeroOnCaller{false};
};

// Every band runs twice through a barrier: the bands must run at the same time, or the first
// barrier never opens.
void Work(void* context, int band) {
  Rounds& rounds = *static_cast<Rounds*>(context);
  if (band == 0) rounds.bandZeroOnCaller = std::this_thread::get_id() == rounds.callerThread;
  for (int round = 0; round < 2; ++round) {
    rounds.runs[band].fetch_add(1);
    rounds.barrier.Arrive();
    // After the barrier every band of this round has counted.
    rounds.sum.fetch_add(rounds.runs[(band + 1) % MaxRenderThreads].load() >= round + 1 ? 1 : 0);
    rounds.barrier.Arrive();
  }
}

TEST(PassWorkers, RunEveryBandOnceAtTheSameTimeWithBandZeroOnTheCaller) {
  for (int repeat = 0; repeat < 20; ++repeat) {
    for (int bands : {1, 2, 3, 4, 7, MaxRenderThreads}) {
      SCOPED_TRACE(testing::Message() << bands << " bands");
      Rounds rounds(bands);
      rounds.callerThread = std::this_thread::get_id();
      if (repeat % 2 == 0) WakeHelpers(bands);
      RunOnBands(bands, Work, &rounds);
      for (int b = 0; b < MaxRenderThreads; ++b)
        EXPECT_EQ(rounds.runs[b].load(), b < bands ? 2 : 0);
      EXPECT_TRUE(rounds.bandZeroOnCaller.load());
      // The neighbour of the last band is band 0 only when every band runs.
      EXPECT_EQ(rounds.sum.load(), bands == MaxRenderThreads ? 2 * bands : 2 * bands - 2);
    }
  }
}

TEST(PassWorkers, ThreadCountIsClamped) {
  const int before = RenderThreads();
  SetRenderThreads(0);
  EXPECT_EQ(RenderThreads(), 1);
  SetRenderThreads(MaxRenderThreads + 5);
  EXPECT_EQ(RenderThreads(), MaxRenderThreads);
  SetRenderThreads(before);
}

}  // namespace
