// Where the processor time of shared passes goes, gathered only while a record is installed
// (a benchmark installs one; otherwise each place that would gather pays one load of a null
// pointer). Every figure is a sum over all threads and all passes since the record was
// installed or cleared. Each figure has a cache line of its own, so that threads adding to
// different ones do not slow each other.
#pragma once

#include <atomic>
#include <cstdint>

struct PassStatistics {
  // Processor time of the threads inside the waits within runs (spinning and the futex calls),
  // and of the drawing thread waiting for the helpers to leave a run.
  alignas(64) std::atomic<int64_t> waitNanos{0};
  // The same by what was waited for: items, a gate, a turn (RunWait), and the helpers' leaving.
  alignas(64) std::atomic<int64_t> waitNanosOf[4] = {};
  // The steady time of the drawing thread's own waits by the same kinds: what the pass's
  // length loses to waiting (a sleep there costs little processor time but all of its length).
  alignas(64) std::atomic<int64_t> callerWaitNanosOf[4] = {};
  // Processor time of helpers outside runs: watching for a run after they were woken ahead of
  // it, and going to sleep and waking again between runs.
  alignas(64) std::atomic<int64_t> idleNanos{0};
  // Time of the wake-ups of sleeping threads made outside the waits and the helpers' time
  // between runs (whose figures count those made there): by the caller as it starts and ends a
  // run, and within the work (a gate opened, the last item of a stage finished).
  alignas(64) std::atomic<int64_t> wakeNanos{0};
  // Processor time of the threads inside the work of runs, their waits left out.
  alignas(64) std::atomic<int64_t> workNanos{0};
  // Time of the chunks' walks of the planes (steady clock: a walk does not wait).
  alignas(64) std::atomic<int64_t> walkNanos{0};
  // Time spent making copies that each seat holds of the same data: the walks' position
  // tables and the conversion's flat tables.
  alignas(64) std::atomic<int64_t> copyNanos{0};
  // Voxels the chunks' walks stepped over, and anchors they handed to the drawing.
  alignas(64) std::atomic<int64_t> walkedVoxels{0};
  alignas(64) std::atomic<int64_t> drawnAnchors{0};
  // Voxels of the planes drawn (each counted once, as one thread walks them).
  alignas(64) std::atomic<int64_t> planeVoxels{0};

  void Clear();
};

// The record that gathering goes to, or null (the default) for none. Install or remove it
// between passes only.
void InstallPassStatistics(PassStatistics* statistics);
inline std::atomic<PassStatistics*> installedPassStatistics{nullptr};
inline PassStatistics* GatheringPassStatistics() {
  return installedPassStatistics.load(std::memory_order_relaxed);
}

// The calling thread's processor time, user and system, in nanoseconds.
int64_t ThreadCpuNanos();
// The steady clock in nanoseconds.
int64_t SteadyNanos();

inline void AddStatistic(std::atomic<int64_t>& figure, int64_t amount) {
  figure.fetch_add(amount, std::memory_order_relaxed);
}
