#include "render/pass/pass_workers.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/dos/threads.h"

namespace {

std::atomic<int> threadCount{0};  // 0: not set

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// How long a thread spins on a word before it sleeps on it: waits between the bands of one pass
// are usually shorter; longer ones (a band whose core another process took) cost no processor.
constexpr auto SpinTime = std::chrono::microseconds(20);

// Spins while word holds value, for at most duration; returns what it holds last.
template <typename T>
T SpinWhile(const std::atomic<T>& word, T value, std::chrono::microseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  T now = word.load(std::memory_order_acquire);
  while (now == value && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 16 && now == value; ++i) {
      CpuPause();
      now = word.load(std::memory_order_acquire);
    }
  }
  return now;
}

// Returns once word no longer holds value: spinning for SpinTime, then sleeping on the word
// (a futex on Linux: the kernel checks the value again before it sleeps, so no change is
// missed).
template <typename T>
void SpinThenSleepWhile(std::atomic<T>& word, T value) {
  if (SpinWhile(word, value, SpinTime) == value) word.wait(value, std::memory_order_acquire);
}

// The processors this process may run on (a taskset or a container may allow fewer than the
// machine has): helpers beyond them would only take turns with the drawing thread.
int DefaultThreads() {
  int usable = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) usable = CPU_COUNT(&allowed);
  return std::clamp(usable, 1, DefaultRenderThreadsCap);
}

// The helpers and the job they share. Made once and never destroyed: helpers may still wait on
// it while the process ends.
struct Helpers {
  std::mutex mutex;  // guards started and the start of a job
  int started = 0;   // helper i runs band i + 1
  // Rises after every new job and every get-ready call; sleeping helpers wait on it.
  std::atomic<uint32_t> bell{0};
  // The serial of the last job << 8 | its band count. work and context are written before it
  // and stay unchanged until every helper of that job has finished.
  std::atomic<uint64_t> job{0};
  BandWork work = nullptr;
  void* context = nullptr;
  // The helper bands of the job still running; the caller sleeps on it.
  std::atomic<int> unfinished{0};
};

// How long a helper woken ahead of a job watches for it before it sleeps again: about the time
// a pass takes to be set up.
constexpr auto WatchTime = std::chrono::microseconds(200);

Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

// The job after seen, if one comes within watch; seen otherwise.
uint64_t WatchForJob(Helpers& h, uint64_t seen, std::chrono::microseconds watch) {
  return SpinWhile(h.job, seen, watch);
}

// Runs the bands of the jobs that have that many. A helper sleeps on the bell as soon as its
// band is done (the next pass is a pointer move away); rung ahead of a job, it watches for the
// job a while, so that the job does not wait for it to be scheduled again.
void HelperLoop(int band) {
  MaskFloatingPointUnderflow();
  Helpers& h = TheHelpers();
  uint64_t seenJob = 0;
  auto watch = std::chrono::microseconds(0);
  for (;;) {
    uint64_t job = WatchForJob(h, seenJob, watch);
    if (job == seenJob) {
      // The bell is read before the job: a job published after that read rings the bell
      // again, so the wait below returns at once rather than miss it (all sequentially
      // consistent, as in RunOnBands).
      const uint32_t bell = h.bell.load();
      job = h.job.load();
      if (job == seenJob) {
        h.bell.wait(bell);
        watch = WatchTime;
        continue;
      }
    }
    seenJob = job;
    watch = std::chrono::microseconds(0);
    if (band >= static_cast<int>(job & 0xFF)) continue;
    h.work(h.context, band);
    if (h.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) h.unfinished.notify_one();
  }
}

void RingBell(Helpers& h) {
  h.bell.fetch_add(1);
  h.bell.notify_all();
}

void StartHelpers(Helpers& h, int bands) {
  while (h.started < bands - 1) std::thread(HelperLoop, ++h.started).detach();
}

}  // namespace

void SpinPause(int& spins) {
  if (++spins < 2000) {
    CpuPause();
  } else {
    std::this_thread::yield();
  }
}

void SetRenderThreads(int count) {
  threadCount.store(std::clamp(count, 1, MaxRenderThreads), std::memory_order_relaxed);
}

int RenderThreads() {
  const int count = threadCount.load(std::memory_order_relaxed);
  return count > 0 ? count : DefaultThreads();
}

void WakeHelpers(int bands) {
  if (bands <= 1) return;
  Helpers& h = TheHelpers();
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    StartHelpers(h, std::min(bands, MaxRenderThreads));
  }
  RingBell(h);
}

void RunOnBands(int bands, BandWork work, void* context) {
  bands = std::clamp(bands, 1, MaxRenderThreads);
  if (bands == 1) {
    work(context, 0);
    return;
  }
  Helpers& h = TheHelpers();
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    StartHelpers(h, bands);
    h.work = work;
    h.context = context;
    h.unfinished.store(bands - 1, std::memory_order_relaxed);
    const uint64_t serial = (h.job.load() >> 8) + 1;
    h.job.store(serial << 8 | static_cast<uint64_t>(bands));
  }
  RingBell(h);
  work(context, 0);
  for (int left; (left = h.unfinished.load(std::memory_order_acquire)) != 0;) {
    SpinThenSleepWhile(h.unfinished, left);
  }
}

void BandBarrier::Arrive() {
  const uint32_t round = round_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) {
    arrived_.store(0, std::memory_order_relaxed);
    round_.store(round + 1, std::memory_order_release);
    round_.notify_all();
    return;
  }
  SpinThenSleepWhile(round_, round);
}
