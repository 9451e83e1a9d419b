/*
 * Runs a job split into bands on the calling thread and on detached helpers that sleep between
 * jobs. RunOnBands publishes the job under the mutex with a new serial, does band 0 itself and
 * waits for the count of unfinished bands to reach zero. There is one job slot, so a call must
 * return before another with several bands begins.
 */
#include "render/pass_workers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/dos/threads.h"

namespace {

std::atomic<int> threadCount{0};  // 0: not set

int DefaultThreads() {
  // The library may report 0 when the count is unknown; the clamp turns that into one thread.
  const unsigned hardware = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(hardware), 1, DefaultRenderThreadsCap);
}

// The helpers and the job they share. Made once and never destroyed: helpers may still wait on
// it while the process ends.
struct Helpers {
  std::mutex mutex;
  std::condition_variable wake;
  uint64_t jobSerial = 0;  // under mutex
  int started = 0;         // helpers running, band = index + 1
  // The job: set under mutex before jobSerial changes.
  BandWork work = nullptr;
  void* context = nullptr;
  int bands = 0;
  std::atomic<int> unfinished{0};
};

Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

void HelperLoop(int band) {
  MaskFloatingPointUnderflow();
  Helpers& h = TheHelpers();
  uint64_t seen = 0;
  for (;;) {
    BandWork work;
    void* context;
    int bands;
    {
      std::unique_lock<std::mutex> lock(h.mutex);
      h.wake.wait(lock, [&] { return h.jobSerial != seen; });
      seen = h.jobSerial;
      work = h.work;
      context = h.context;
      bands = h.bands;
    }
    // A helper beyond the job's bands is not in the unfinished count, so it must not lower it.
    if (band < bands) {
      work(context, band);
      h.unfinished.fetch_sub(1, std::memory_order_release);
    }
  }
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

void RunOnBands(int bands, BandWork work, void* context) {
  bands = std::clamp(bands, 1, MaxRenderThreads);
  if (bands == 1) {
    work(context, 0);
    return;
  }
  Helpers& h = TheHelpers();
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    // With one helper running and four bands, this starts bands 2 and 3. They block on the mutex
    // until the job is set, then see a serial other than their initial 0.
    while (h.started < bands - 1) {
      std::thread(HelperLoop, ++h.started).detach();
    }
    h.work = work;
    h.context = context;
    h.bands = bands;
    h.unfinished.store(bands - 1, std::memory_order_relaxed);
    ++h.jobSerial;
  }
  h.wake.notify_all();
  work(context, 0);
  // The acquire pairs with the helpers' release, so their results are visible to the caller on
  // return.
  WaitUntil([&] { return h.unfinished.load(std::memory_order_acquire) == 0; });
}

void BandBarrier::Arrive() {
  const uint32_t round = round_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) {
    // Reset before the new round is published: a released band may arrive again at once and must
    // count from zero.
    arrived_.store(0, std::memory_order_relaxed);
    round_.store(round + 1, std::memory_order_release);
    return;
  }
  WaitUntil([&] { return round_.load(std::memory_order_acquire) != round; });
}
