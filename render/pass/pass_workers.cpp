#include "render/pass/pass_workers.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

// How long a thread spins on a word before it sleeps on it: waits between the stages of one
// pass are usually shorter; longer ones (an item whose thread another process took off its
// core) cost no processor.
constexpr auto SpinTime = std::chrono::microseconds(20);

// Spins while word holds value, for at most duration; returns what it holds last.
template <typename T>
T SpinWhile(const std::atomic<T>& word, T value, std::chrono::microseconds duration) {
  T now = word.load(std::memory_order_acquire);
  if (now != value || duration.count() <= 0) return now;
  const auto until = std::chrono::steady_clock::now() + duration;
  while (now == value && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 16 && now == value; ++i) {
      CpuPause();
      now = word.load(std::memory_order_acquire);
    }
  }
  return now;
}

// Sleeps while word holds value (it may return early, as a futex may). The raw futex rather
// than std::atomic::wait, whose library spins and yields the processor before it sleeps.
void FutexSleepWhile(const std::atomic<uint32_t>& word, uint32_t value) {
#if defined(__linux__)
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
          nullptr, 0);
#else
  word.wait(value, std::memory_order_acquire);
#endif
}

void WakeAll(std::atomic<uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
#else
  word.notify_all();
#endif
}

// The processors this process may run on (a taskset or a container may allow fewer than the
// machine has): helpers beyond them would only take turns with the drawing thread.
int DefaultThreads() {
  int usable = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) usable = CPU_COUNT(&allowed);
  return std::clamp(usable, 1, DefaultRenderThreadsCap);
}

// Who sits at the job of the moment, in one word: the job's serial (its low 16 bits), whether
// the caller has closed it, how many helpers may join, how many have joined (which gives the
// next seat) and how many are still inside.
namespace seats {
constexpr uint32_t InsideMask = 0x1F;
constexpr int JoinedShift = 5;
constexpr int AllowedShift = 10;
constexpr uint32_t CountMask = 0x1F;
constexpr uint32_t Closed = 1u << 15;
constexpr int SerialShift = 16;
static_assert(MaxRenderThreads - 1 <= static_cast<int>(CountMask));

constexpr uint32_t Open(uint32_t serial, int helpers) {
  return serial << SerialShift | static_cast<uint32_t>(helpers) << AllowedShift;
}
constexpr uint32_t Inside(uint32_t word) { return word & InsideMask; }
constexpr int Joined(uint32_t word) { return static_cast<int>(word >> JoinedShift & CountMask); }
constexpr int Allowed(uint32_t word) { return static_cast<int>(word >> AllowedShift & CountMask); }
constexpr uint32_t Serial(uint32_t word) { return word >> SerialShift; }
// One more joined, and inside.
constexpr uint32_t JoinStep = 1u << JoinedShift | 1u;
}  // namespace seats

// The helpers and the job they share. Made once and never destroyed: helpers may still wait on
// it while the process ends.
struct Helpers {
  std::mutex mutex;  // guards started and the start of a job
  int started = 0;   // helpers 1 .. started run
  // Rises after every new job and every get-ready call; sleeping helpers wait on it.
  WaitWord bell;
  // The serial of the last job << 8 | its thread count; helpers watch it for the next job.
  std::atomic<uint64_t> job{0};
  // The seats of the job (see seats above). work and context are written before the job opens
  // them and stay unchanged until every helper that joined has left.
  std::atomic<uint32_t> seatWord{0};
  SharedWork work = nullptr;
  void* context = nullptr;
};

// How long a helper woken ahead of a job watches for it before it sleeps again: about the time
// a pass takes to be set up.
constexpr auto WatchTime = std::chrono::microseconds(200);

Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

// A seat at the job of that serial (1 ..), or 0 when it is closed, full or already another.
int Join(Helpers& h, uint32_t serial) {
  uint32_t word = h.seatWord.load(std::memory_order_acquire);
  for (;;) {
    if (seats::Serial(word) != (serial & 0xFFFF) || (word & seats::Closed) ||
        seats::Joined(word) >= seats::Allowed(word)) {
      return 0;
    }
    if (h.seatWord.compare_exchange_weak(word, word + seats::JoinStep, std::memory_order_acq_rel)) {
      return seats::Joined(word) + 1;
    }
  }
}

void Leave(Helpers& h) {
  const uint32_t after = h.seatWord.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The caller sleeps on the word only once it has closed the job.
  if ((after & seats::Closed) && seats::Inside(after) == 0) WakeAll(h.seatWord);
}

// Takes the jobs that have a seat for this helper. A helper sleeps on the bell as soon as it
// has left a job (the next pass is a pointer move away); rung ahead of a job, it watches for the
// job a while, so that the job does not wait for it to be scheduled again.
void HelperLoop(int helper) {
  MaskFloatingPointUnderflow();
  Helpers& h = TheHelpers();
  uint64_t seenJob = 0;
  auto watch = std::chrono::microseconds(0);
  for (;;) {
    uint64_t job = SpinWhile(h.job, seenJob, watch);
    if (job == seenJob) {
      // The bell is read before the job: a job published after that read rings the bell
      // again, so the sleep below returns at once rather than miss it (all sequentially
      // consistent, as in RunShared).
      const uint32_t bell = h.bell.Load();
      job = h.job.load();
      if (job == seenJob) {
        h.bell.SleepWhile(bell);
        watch = WatchTime;
        continue;
      }
    }
    seenJob = job;
    watch = std::chrono::microseconds(0);
    if (helper >= static_cast<int>(job & 0xFF)) continue;
    const int seat = Join(h, static_cast<uint32_t>(job >> 8));
    if (seat == 0) continue;
    h.work(h.context, seat);
    Leave(h);
  }
}

void RingBell(Helpers& h) { h.bell.FetchAdd(1); }

void StartHelpers(Helpers& h, int threads) {
  while (h.started < threads - 1) std::thread(HelperLoop, ++h.started).detach();
}

}  // namespace

void WaitWord::WakeSleepers() {
  if (sleepers_.load() > 0) WakeAll(word_);
}

void WaitWord::Store(uint32_t value) {
  word_.store(value);
  WakeSleepers();
}

uint32_t WaitWord::Exchange(uint32_t value) {
  const uint32_t before = word_.exchange(value);
  WakeSleepers();
  return before;
}

uint32_t WaitWord::FetchAdd(uint32_t amount) {
  const uint32_t before = word_.fetch_add(amount);
  WakeSleepers();
  return before;
}

uint32_t WaitWord::FetchSub(uint32_t amount) {
  const uint32_t before = word_.fetch_sub(amount);
  WakeSleepers();
  return before;
}

uint32_t WaitWord::WaitWhile(uint32_t value) const {
  const uint32_t now = SpinWhile(word_, value, SpinTime);
  return now == value ? SleepWhile(value) : now;
}

uint32_t WaitWord::SleepWhile(uint32_t value) const {
  uint32_t now = word_.load(std::memory_order_acquire);
  while (now == value) {
    // Counted before the word is read again: a change after that read sees the sleeper and
    // wakes it, or the futex finds the word changed and does not sleep (all sequentially
    // consistent).
    sleepers_.fetch_add(1);
    if (word_.load() == value) FutexSleepWhile(word_, value);
    sleepers_.fetch_sub(1);
    now = word_.load(std::memory_order_acquire);
  }
  return now;
}

void SharedItems::Reset(int32_t count) {
  count_ = std::max(count, 0);
  next_.store(0, std::memory_order_relaxed);
  unfinished_.Store(static_cast<uint32_t>(count_));
}

int32_t SharedItems::Take() {
  // Cheap once every item is taken: a thread that comes late only reads.
  if (next_.load(std::memory_order_relaxed) >= count_) return -1;
  const int32_t item = next_.fetch_add(1, std::memory_order_relaxed);
  return item < count_ ? item : -1;
}

void SharedItems::WaitUntilFinished() const {
  for (uint32_t left = unfinished_.Load(); left != 0;) left = unfinished_.WaitWhile(left);
}

void SetRenderThreads(int count) {
  threadCount.store(std::clamp(count, 1, MaxRenderThreads), std::memory_order_relaxed);
}

int RenderThreads() {
  const int count = threadCount.load(std::memory_order_relaxed);
  return count > 0 ? count : DefaultThreads();
}

void WakeHelpers(int threads) {
  if (threads <= 1) return;
  Helpers& h = TheHelpers();
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    StartHelpers(h, std::min(threads, MaxRenderThreads));
  }
  RingBell(h);
}

void RunShared(int threads, SharedWork work, void* context) {
  threads = std::clamp(threads, 1, MaxRenderThreads);
  if (threads == 1) {
    work(context, 0);
    return;
  }
  Helpers& h = TheHelpers();
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    StartHelpers(h, threads);
    h.work = work;
    h.context = context;
    const uint64_t serial = (h.job.load() >> 8) + 1;
    h.seatWord.store(seats::Open(static_cast<uint32_t>(serial & 0xFFFF), threads - 1));
    h.job.store(serial << 8 | static_cast<uint64_t>(threads));
  }
  RingBell(h);
  work(context, 0);
  // No helper joins from here on; those inside finish what they took.
  uint32_t word = h.seatWord.fetch_or(seats::Closed, std::memory_order_acq_rel) | seats::Closed;
  while (seats::Inside(word) != 0) {
    word = SpinWhile(h.seatWord, word, SpinTime);
    if (seats::Inside(word) == 0) break;
    FutexSleepWhile(h.seatWord, word);
    word = h.seatWord.load(std::memory_order_acquire);
  }
}
