#include "render/pass/pass_workers.h"

#include "render/pass/pass_statistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int MaxItems = 64;

// Two stages of items, the second opened by seat 0 once the first is finished, as a pass does.
struct TwoStages {
  TwoStages(int threads, int items) : items(items) {
    first.Reset(items, threads);
    second.Reset(items, threads);
  }
  const int items;
  SharedItems first;
  SharedItems second;
  SharedGate secondOpen;
  std::atomic<int> firstRuns[MaxItems] = {};
  std::atomic<int> secondRuns[MaxItems] = {};
  std::atomic<int> seatCalls[MaxRenderThreads] = {};
  std::atomic<int> calls{0};
  // Calls inside the work: not yet returned, nor asleep in a wait.
  std::atomic<int> inside{0};
  // Second-stage items that began before every first-stage item was done.
  std::atomic<int> early{0};
  std::thread::id caller;
  std::atomic<bool> seatZeroOnCaller{false};
};

int FirstDone(const TwoStages& job) {
  int done = 0;
  for (int i = 0; i < job.items; ++i) done += job.firstRuns[i].load();
  return done;
}

// A wait of a helper may give up its seat while it sleeps, and find the run over: then it must
// not touch the job again.
template <typename Wait>
bool Waited(std::atomic<int>& inside, Wait wait) {
  inside.fetch_sub(1);
  if (!wait()) return false;
  inside.fetch_add(1);
  return true;
}

void RunTwoStages(void* context, int seat) {
  TwoStages& job = *static_cast<TwoStages*>(context);
  job.inside.fetch_add(1);
  job.calls.fetch_add(1);
  job.seatCalls[seat].fetch_add(1);
  if (seat == 0) job.seatZeroOnCaller = std::this_thread::get_id() == job.caller;
  for (int32_t i; (i = job.first.Take(seat)) >= 0; job.first.Finish())
    job.firstRuns[i].fetch_add(1);
  if (!Waited(job.inside, [&] { return job.first.WaitUntilFinished(); })) return;
  if (seat == 0) {
    job.secondOpen.Open();
  } else if (!Waited(job.inside, [&] { return job.secondOpen.WaitUntilOpen(); })) {
    return;
  }
  for (int32_t i; (i = job.second.Take(seat)) >= 0; job.second.Finish()) {
    if (FirstDone(job) != job.items) job.early.fetch_add(1);
    job.secondRuns[i].fetch_add(1);
  }
  job.inside.fetch_sub(1);
}

// More threads than items, one item, none, and many: every item is taken exactly once, each
// seat at most once and only below the thread count, and no call is inside the work once the
// run has returned, nor comes after.
TEST(SharedWork, EveryItemRunsOnceAndNoCallOutlivesTheRun) {
  struct Case {
    int threads;
    int items;
  };
  const Case cases[] = {{1, 1},  {1, 5}, {2, 1},  {4, 1},  {4, 3},
                        {4, 64}, {7, 2}, {16, 5}, {16, 0}, {MaxRenderThreads, 64}};
  for (int repeat = 0; repeat < 10; ++repeat) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.items << " items");
      TwoStages job(c.threads, c.items);
      job.caller = std::this_thread::get_id();
      if (repeat % 2 == 0) WakeHelpers(c.threads);
      RunShared(c.threads, RunTwoStages, &job);
      EXPECT_EQ(job.inside.load(), 0);
      for (int i = 0; i < MaxItems; ++i) {
        EXPECT_EQ(job.firstRuns[i].load(), i < c.items ? 1 : 0) << "item " << i;
        EXPECT_EQ(job.secondRuns[i].load(), i < c.items ? 1 : 0) << "item " << i;
      }
      EXPECT_EQ(job.early.load(), 0);
      EXPECT_TRUE(job.seatZeroOnCaller.load());
      for (int seat = 0; seat < MaxRenderThreads; ++seat) {
        EXPECT_LE(job.seatCalls[seat].load(), seat < c.threads ? 1 : 0) << "seat " << seat;
      }
      EXPECT_EQ(job.seatCalls[0].load(), 1);
      // A helper that came only now would still find the job open.
      const int calls = job.calls.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(job.calls.load(), calls);
    }
  }
}

// A seat takes its own home from the front, then the others' from the back, the next seats
// first, and each item once; with more seats than items some homes are empty.
TEST(SharedItems, TakeTheHomeFirstThenFromTheBackOfOthers) {
  struct Case {
    int32_t count;
    int seats;
    int seat;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {10, 3, 1, {3, 4, 5, 9, 8, 7, 6, 2, 1, 0}},
      {10, 3, 0, {0, 1, 2, 5, 4, 3, 9, 8, 7, 6}},
      {2, 4, 0, {0, 1}},
      {2, 4, 2, {1, 0}},
      {1, 1, 0, {0}},
      {0, 4, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.count << " items, " << c.seats << " seats, seat " << c.seat);
    SharedItems items;
    items.Reset(c.count, c.seats);
    std::vector<int32_t> order;
    for (int32_t i; (i = items.Take(c.seat)) >= 0;) {
      order.push_back(i);
      items.Finish();
    }
    EXPECT_EQ(order, c.order);
    EXPECT_TRUE(items.Finished());
    EXPECT_EQ(items.Take(0), -1);
  }
}

// Another seat's front and this one's steals meet in the middle without taking an item twice.
TEST(SharedItems, OwnerAndThievesTakeEachItemOnce) {
  constexpr int32_t Count = 4000;
  constexpr int Seats = 4;
  for (int repeat = 0; repeat < 5; ++repeat) {
    SharedItems items;
    items.Reset(Count, Seats);
    std::vector<std::atomic<int>> taken(Count);
    std::vector<std::thread> threads;
    for (int seat = 0; seat < Seats; ++seat) {
      threads.emplace_back([&, seat] {
        for (int32_t i; (i = items.Take(seat)) >= 0; items.Finish()) taken[i].fetch_add(1);
      });
    }
    for (std::thread& thread : threads) thread.join();
    int wrong = 0;
    for (const std::atomic<int>& count : taken) wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(items.Finished());
  }
}

// A helper that stops at its first item, as one whose core another process took: the others
// take every other item, and the run waits for its item only.
struct StalledHelper {
  static constexpr int Items = 24;
  explicit StalledHelper(int threads) { items.Reset(Items, threads); }
  SharedItems items;
  std::atomic<int> done{0};
  std::atomic<int> stalledSeat{0};
  std::atomic<int> takenBy[MaxRenderThreads] = {};
};

void RunWithStalledHelper(void* context, int seat) {
  StalledHelper& job = *static_cast<StalledHelper*>(context);
  // The caller lets a helper take the first item.
  if (seat == 0) {
    while (job.stalledSeat.load() == 0) std::this_thread::yield();
  }
  for (int32_t i; (i = job.items.Take(seat)) >= 0; job.items.Finish()) {
    job.takenBy[seat].fetch_add(1);
    int none = 0;
    if (seat != 0 && job.stalledSeat.compare_exchange_strong(none, seat)) {
      // Held until the others have done everything else: fixed shares would never get there.
      while (job.done.load() < StalledHelper::Items - 1) std::this_thread::yield();
    }
    job.done.fetch_add(1);
  }
}

TEST(SharedWork, OthersTakeTheItemsOfAStalledHelper) {
  for (int threads : {2, 4, 7}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    StalledHelper job(threads);
    RunShared(threads, RunWithStalledHelper, &job);
    EXPECT_EQ(job.done.load(), StalledHelper::Items);
    const int stalled = job.stalledSeat.load();
    ASSERT_GT(stalled, 0);
    EXPECT_EQ(job.takenBy[stalled].load(), 1);
    int taken = 0;
    for (const std::atomic<int>& count : job.takenBy) taken += count.load();
    EXPECT_EQ(taken, StalledHelper::Items);
  }
}

// The caller takes every item before any helper may: the helpers take none and the run still
// ends.
struct CallerTakesAll {
  static constexpr int Items = 8;
  CallerTakesAll() { items.Reset(Items, 4); }
  SharedItems items;
  std::atomic<bool> allTaken{false};
  std::atomic<int> takenBy[MaxRenderThreads] = {};
};

void RunCallerTakesAll(void* context, int seat) {
  CallerTakesAll& job = *static_cast<CallerTakesAll*>(context);
  if (seat != 0) {
    while (!job.allTaken.load()) std::this_thread::yield();
  }
  for (int32_t i; (i = job.items.Take(seat)) >= 0; job.items.Finish())
    job.takenBy[seat].fetch_add(1);
  if (seat == 0) job.allTaken = true;
  if (!job.items.WaitUntilFinished()) return;
}

TEST(SharedWork, HelpersThatComeLateTakeNone) {
  CallerTakesAll job;
  RunShared(4, RunCallerTakesAll, &job);
  EXPECT_EQ(job.takenBy[0].load(), CallerTakesAll::Items);
  for (int seat = 1; seat < MaxRenderThreads; ++seat) EXPECT_EQ(job.takenBy[seat].load(), 0);
}

// Waits that last far longer than the spinning: those asleep on an item, a gate and a turn wake
// when it comes (a helper may find the run over by then, once the caller is done).
struct LongWaits {
  LongWaits() { items.Reset(1, 4); }
  SharedItems items;
  SharedGate gate;
  SharedTurn turn;
  std::atomic<int> passed{0};
  std::atomic<int> turnsTaken{0};
  std::atomic<int> inTurn{0};
  std::atomic<int> overlaps{0};
};

// Helpers that found the run over while they waited for the turn (counted outside the job,
// which is gone by then).
std::atomic<int> turnWaitsLost{0};

void RunLongWaits(void* context, int seat) {
  LongWaits& job = *static_cast<LongWaits*>(context);
  if (job.items.Take(seat) >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.items.Finish();
  }
  if (!job.items.WaitUntilFinished()) return;
  if (seat == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.gate.Open();
  }
  if (!job.gate.WaitUntilOpen()) return;
  job.passed.fetch_add(1);
  // Each thread holds the turn once for a long while; the others wait for it.
  for (;;) {
    if (job.turn.TryTake()) {
      if (job.inTurn.fetch_add(1) != 0) job.overlaps.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      job.inTurn.fetch_sub(1);
      job.turnsTaken.fetch_add(1);
      job.turn.Release();
      return;
    }
    if (!job.turn.WaitUntilFree()) {
      turnWaitsLost.fetch_add(1);
      return;
    }
  }
}

TEST(SharedWork, ThreadsAsleepInLongWaitsWake) {
  turnWaitsLost = 0;
  LongWaits job;
  RunShared(4, RunLongWaits, &job);
  // The caller always takes the turn; a helper takes it too, or finds the run over.
  EXPECT_GE(job.turnsTaken.load(), 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (job.passed.load() != job.turnsTaken.load() + turnWaitsLost.load() &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(job.passed.load(), job.turnsTaken.load() + turnWaitsLost.load());
  EXPECT_EQ(job.overlaps.load(), 0);
}

// A helper asleep at a gate that never opens: the run ends without it, and it wakes to find the
// run over. Counted outside the job, which is gone by then.
std::atomic<int> seatsLost{0};
std::atomic<int> gatesPassed{0};

struct NeverOpened {
  SharedGate gate;
};

void RunNeverOpened(void* context, int seat) {
  NeverOpened& job = *static_cast<NeverOpened*>(context);
  if (seat == 0) {
    // Long enough for the helpers to stop spinning and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  if (!job.gate.WaitUntilOpen()) {
    seatsLost.fetch_add(1);
    return;
  }
  gatesPassed.fetch_add(1);
}

TEST(SharedWork, RunEndsWithoutHelpersAsleepInAWait) {
  seatsLost = 0;
  gatesPassed = 0;
  {
    NeverOpened job;
    RunShared(3, RunNeverOpened, &job);
  }
  // The helpers that came wake to find the run over; those that came late never started.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seatsLost.load() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(seatsLost.load(), 1);
  EXPECT_EQ(gatesPassed.load(), 0);
}

// Two threads hand a word to and fro many times, each waiting for the other's value: a wake-up
// lost between a check and a sleep would stop them for ever.
TEST(WaitWord, NoWakeUpIsLost) {
  constexpr uint32_t Rounds = 20000;
  WaitWord word(0);
  std::thread other([&] {
    for (uint32_t value = 1; value < 2 * Rounds; value += 2) {
      while (word.SleepWhile(value - 1) != value) {
      }
      word.Store(value + 1);
    }
  });
  for (uint32_t value = 0; value < 2 * Rounds; value += 2) {
    word.Store(value + 1);
    while (word.WaitWhile(value + 1) != value + 2) {
    }
  }
  other.join();
  EXPECT_EQ(word.Load(), 2 * Rounds);
}

// Many threads asleep on one word and one change of it: every one of them wakes, also when a
// change wakes only one sleeper and leaves it to wake the others. Changed once more while some
// may be between their check and their sleep, and again with nobody asleep.
TEST(WaitWord, OneChangeWakesEverySleeper) {
  constexpr int Sleepers = 6;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    WaitWord word(0);
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Sleepers; ++i) {
      threads.emplace_back([&] {
        if (word.SleepWhile(0) != 0) woken.fetch_add(1);
      });
    }
    // Long enough for them all to be asleep in the kernel (in the first rounds).
    if (round < 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    word.Store(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (woken.load() != Sleepers && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(woken.load(), Sleepers);
    // Should some be lost, wake them one change at a time so that the test can end.
    for (uint32_t value = 2; woken.load() != Sleepers; ++value) word.Store(value);
    for (std::thread& thread : threads) thread.join();
  }
}

// Helpers asleep at a gate for far longer than a spin: one opening lets every one of them
// through, none lost while the others are woken.
struct SleepersAtGate {
  SharedGate gate;
  std::atomic<int> arrived{0};
  std::atomic<int> through{0};
};

void RunSleepersAtGate(void* context, int seat) {
  SleepersAtGate& job = *static_cast<SleepersAtGate*>(context);
  if (seat != 0) {
    job.arrived.fetch_add(1);
    if (job.gate.WaitUntilOpen()) job.through.fetch_add(1);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (job.arrived.load() != 3 && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
  // Long enough for them to stop spinning and sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  job.gate.Open();
  // The run stays open until all of them are through, or lost.
  while (job.through.load() != job.arrived.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
}

TEST(SharedWork, OneOpeningLetsEveryHelperAsleepAtTheGateThrough) {
  for (int repeat = 0; repeat < 3; ++repeat) {
    SleepersAtGate job;
    RunShared(4, RunSleepersAtGate, &job);
    EXPECT_EQ(job.arrived.load(), 3);
    EXPECT_EQ(job.through.load(), job.arrived.load());
  }
}

// Helpers asleep for far longer than they watch for a job, woken ahead or not, still take it.
TEST(SharedWork, HelpersAsleepLongTakeTheNextJob) {
  for (bool wakeAhead : {false, true}) {
    SCOPED_TRACE(wakeAhead ? "woken ahead" : "not woken ahead");
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (wakeAhead) WakeHelpers(4);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      StalledHelper job(4);
      RunShared(4, RunWithStalledHelper, &job);
      EXPECT_EQ(job.done.load(), StalledHelper::Items);
      EXPECT_GT(job.stalledSeat.load(), 0);
    }
  }
}

// Seat 0 works 2 ms of processor time once a helper has come, then opens the gate the helper
// waits at and stays in the run until the helper is through it (so that the helper is back in
// the run, and done with its figures, before the run ends).
struct GateAfterWork {
  SharedGate open;
  std::atomic<int> waiting{0};
  std::atomic<bool> through{false};
};

void RunGateAfterWork(void* context, int seat) {
  GateAfterWork& job = *static_cast<GateAfterWork*>(context);
  if (seat != 0) {
    job.waiting.fetch_add(1);
    if (job.open.WaitUntilOpen()) job.through.store(true);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (job.waiting.load() == 0 && std::chrono::steady_clock::now() < until) {
  }
  const int64_t start = ThreadCpuNanos();
  while (ThreadCpuNanos() - start < 2'000'000) {
  }
  job.open.Open();
  while (job.waiting.load() != 0 && !job.through.load()) {
  }
}

// While a record is installed, the work's processor time and the waits are counted, each wait
// under its kind; once it is removed, nothing more is.
TEST(PassStatistics, CountTheWorkAndTheWaitsOnlyWhileInstalled) {
  PassStatistics statistics;
  InstallPassStatistics(&statistics);
  {
    GateAfterWork job;
    RunShared(2, RunGateAfterWork, &job);
    ASSERT_TRUE(job.through.load()) << "the helper never came";
  }
  InstallPassStatistics(nullptr);
  EXPECT_GE(statistics.workNanos.load(), 2'000'000);
  EXPECT_GT(statistics.waitNanosOf[static_cast<int>(RunWait::gate)].load(), 0);
  int64_t byKind = 0;
  for (const std::atomic<int64_t>& kind : statistics.waitNanosOf) byKind += kind.load();
  EXPECT_EQ(byKind, statistics.waitNanos.load());

  const int64_t work = statistics.workNanos.load();
  const int64_t waits = statistics.waitNanos.load();
  GateAfterWork job;
  RunShared(2, RunGateAfterWork, &job);
  ASSERT_TRUE(job.through.load()) << "the helper never came";
  EXPECT_EQ(statistics.workNanos.load(), work);
  EXPECT_EQ(statistics.waitNanos.load(), waits);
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
