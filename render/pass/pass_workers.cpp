#include "render/pass/pass_workers.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/dos/threads.h"

namespace {

std::atomic<int> threadCount{0};  // 0: not set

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
  std::mutex mutex;
  std::condition_variable wake;
  int started = 0;  // under mutex; helper i runs band i + 1
  // Rises with every get-ready call, so that sleeping helpers wake and watch for the job.
  std::atomic<uint64_t> readySerial{0};
  // The serial of the last job << 8 | its band count. work and context are written before it
  // and stay unchanged until every helper of that job has finished.
  std::atomic<uint64_t> job{0};
  BandWork work = nullptr;
  void* context = nullptr;
  std::atomic<int> unfinished{0};
};

// How long a woken helper watches for its job before it sleeps again.
constexpr auto WatchTime = std::chrono::microseconds(500);

Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

// The job after seen, if one comes within WatchTime; seen otherwise.
uint64_t WatchForJob(Helpers& h, uint64_t seen) {
  const auto until = std::chrono::steady_clock::now() + WatchTime;
  int spins = 0;
  uint64_t job = h.job.load(std::memory_order_acquire);
  while (job == seen && std::chrono::steady_clock::now() < until) {
    SpinPause(spins);
    job = h.job.load(std::memory_order_acquire);
  }
  return job;
}

// Runs the bands of the jobs that have that many, watching for the next job a while after
// each (passes come in runs while the view moves) and sleeping when none comes.
void HelperLoop(int band) {
  MaskFloatingPointUnderflow();
  Helpers& h = TheHelpers();
  uint64_t seenJob = 0;
  uint64_t seenReady = 0;
  for (;;) {
    const uint64_t job = WatchForJob(h, seenJob);
    if (job == seenJob) {
      std::unique_lock<std::mutex> lock(h.mutex);
      h.wake.wait(lock,
                  [&] { return h.job.load() != seenJob || h.readySerial.load() != seenReady; });
      seenReady = h.readySerial.load();
      continue;
    }
    seenJob = job;
    if (band >= static_cast<int>(job & 0xFF)) continue;
    h.work(h.context, band);
    h.unfinished.fetch_sub(1, std::memory_order_release);
  }
}

void StartHelpers(Helpers& h, int bands) {
  while (h.started < bands - 1) std::thread(HelperLoop, ++h.started).detach();
}

}  // namespace

void SpinPause(int& spins) {
  if (++spins < 2000) {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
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
    h.readySerial.fetch_add(1);
  }
  h.wake.notify_all();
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
    h.job.store(serial << 8 | static_cast<uint64_t>(bands), std::memory_order_release);
  }
  h.wake.notify_all();
  work(context, 0);
  WaitUntil([&] { return h.unfinished.load(std::memory_order_acquire) == 0; });
}

void BandBarrier::Arrive() {
  const uint32_t round = round_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) {
    arrived_.store(0, std::memory_order_relaxed);
    round_.store(round + 1, std::memory_order_release);
    return;
  }
  WaitUntil([&] { return round_.load(std::memory_order_acquire) != round; });
}
