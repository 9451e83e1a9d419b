#include "render/pass/pass_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// One band arrives late at each barrier, long after the others have stopped spinning and gone
// to sleep; so does the caller when band 0 is not the late one.
constexpr int Bands = 4;

struct LateBand {
  explicit LateBand(int late) : barrier(Bands), late(late) {}
  BandBarrier barrier;
  const int late;
  std::atomic<int> arrived[3] = {};
  std::atomic<int> early{0};  // arrivals counted before the barrier opened
};

void WorkWithLateBand(void* context, int band) {
  LateBand& job = *static_cast<LateBand*>(context);
  for (int round = 0; round < 3; ++round) {
    if (band == job.late) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.arrived[round].fetch_add(1);
    job.barrier.Arrive();
    if (job.arrived[round].load() < Bands) job.early.fetch_add(1);
  }
}

TEST(PassWorkers, SleepingBandsAndCallerWakeForALateBand) {
  for (int late : {0, 1, Bands - 1}) {
    SCOPED_TRACE(testing::Message() << "band " << late << " late");
    LateBand job(late);
    RunOnBands(Bands, WorkWithLateBand, &job);
    for (const std::atomic<int>& arrived : job.arrived) EXPECT_EQ(arrived.load(), Bands);
    EXPECT_EQ(job.early.load(), 0);
  }
}

// Helpers asleep for far longer than they watch for a job, woken ahead or not, still take it.
TEST(PassWorkers, HelpersAsleepLongTakeTheNextJob) {
  for (bool wakeAhead : {false, true}) {
    SCOPED_TRACE(wakeAhead ? "woken ahead" : "not woken ahead");
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (wakeAhead) WakeHelpers(Bands);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Rounds rounds(Bands);
      rounds.callerThread = std::this_thread::get_id();
      RunOnBands(Bands, Work, &rounds);
      for (int b = 0; b < Bands; ++b) EXPECT_EQ(rounds.runs[b].load(), 2);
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
