/*
 * Zeroes a record's figures, switches gathering through one global pointer, and reads two clocks
 * in nanoseconds.
 */
#include "render/pass/pass_statistics.h"

#include <time.h>

#include <chrono>

// Figures are zeroed one by one, so an addition made meanwhile may survive.
void PassStatistics::Clear() {
  for (std::atomic<int64_t>* figure : {&waitNanos, &idleNanos, &wakeNanos, &workNanos, &walkNanos,
                                       &copyNanos, &walkedVoxels, &drawnAnchors, &planeVoxels}) {
    figure->store(0, std::memory_order_relaxed);
  }
  for (std::atomic<int64_t>& figure : waitNanosOf) figure.store(0, std::memory_order_relaxed);
  for (std::atomic<int64_t>& figure : callerWaitNanosOf) {
    figure.store(0, std::memory_order_relaxed);
  }
}

// Only the pointer is kept: the record must outlive its installation.
void InstallPassStatistics(PassStatistics* statistics) {
  installedPassStatistics.store(statistics, std::memory_order_seq_cst);
}

int64_t ThreadCpuNanos() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // Widened before multiplying, since 3 s in nanoseconds would overflow 32 bits.
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t SteadyNanos() {
  // Only differences between readings mean anything: the clock's epoch is arbitrary.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
