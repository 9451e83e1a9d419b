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
#include "render/pass/pass_statistics.h"

namespace {

std::atomic<int> threadCount{0};  // 0: not set

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// How long a thread spins on a word before it sleeps on it: about what going to sleep on a futex
// and being woken costs the sleeper in processor time (4 to 5 microseconds on a virtual
// machine), so that a wait spends at most twice what sleeping at once would have cost. Waits
// between the stages of one pass are often shorter; longer ones (an item whose thread another
// process took off its core) then cost little.
constexpr auto SpinTime = std::chrono::microseconds(5);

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

// Whether this thread is in a wait within a run, or a helper between runs: the processor time
// of wake-ups made there counts in those figures already.
thread_local bool inWaitOrIdle = false;

// Wakes up to count threads asleep on word.
void FutexWake(const std::atomic<uint32_t>& word, int count) {
#if defined(__linux__)
  PassStatistics* statistics = inWaitOrIdle ? nullptr : GatheringPassStatistics();
  const int64_t start = statistics ? SteadyNanos() : 0;
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
          nullptr, 0);
  if (statistics) AddStatistic(statistics->wakeNanos, SteadyNanos() - start);
#else
  // Waking changes nothing of the word; the library's notify is declared on a word it may change.
  auto& changed = const_cast<std::atomic<uint32_t>&>(word);
  if (count == 1) {
    changed.notify_one();
  } else {
    changed.notify_all();
  }
#endif
}

// After a change of the word: wakes one of the threads asleep on it, and that one wakes the
// others on its own time (HandOnWakeUp). Waking a thread costs the waker about 15 microseconds
// on a virtual machine (an interrupt to the sleeper's processor), waking three about 40, and
// the waker is often the thread the others wait for. owed: whether a wake-up of the others is
// still to be handed on.
void WakeOneSleeper(const std::atomic<uint32_t>& word, const std::atomic<int32_t>& sleepers,
                    std::atomic<bool>& owed) {
  if (sleepers.load() == 0) return;
  // Owed before the wake-up: whoever takes it up wakes the others after this change, which is
  // all that waking them all here would have done.
  owed.store(true);
  FutexWake(word, 1);
}

// After a sleep on the word, once the thread is no longer counted among its sleepers (woken or
// not): wakes the others asleep on it if a wake-up is owed to them.
void HandOnWakeUp(const std::atomic<uint32_t>& word, const std::atomic<int32_t>& sleepers,
                  std::atomic<bool>& owed) {
  if (owed.exchange(false) && sleepers.load() > 0) FutexWake(word, INT_MAX);
}

// The processors this process may run on (a taskset or a container may allow fewer than the
// machine has): helpers beyond them would only take turns with the drawing thread.
int DefaultThreads() {
  int usable = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) usable = CPU_COUNT(&allowed);
  return std::clamp(usable, 1, DefaultRenderThreadsCap);
}

// Who sits at the job of the moment, in one word: the job's serial, whether the caller has
// closed it and how many helpers are inside (not asleep in a wait, nor gone).
namespace seats {
constexpr uint64_t InsideMask = 0xFF;
constexpr uint64_t Closed = uint64_t{1} << 15;
constexpr int SerialShift = 16;
constexpr uint64_t Inside(uint64_t word) { return word & InsideMask; }
constexpr uint64_t Serial(uint64_t word) { return word >> SerialShift; }
}  // namespace seats

// Rises when a wait of its kind may be over, if a thread sleeps in such a wait: with nobody
// asleep, telling of progress costs only a read of sleepers. lately: about how long the waits of
// the kind took of late, in nanoseconds; a wait of a kind that has been taking longer than a
// spin sleeps without spinning first.
struct alignas(64) Progress {
  std::atomic<uint32_t> word{0};
  std::atomic<int32_t> sleepers{0};
  std::atomic<bool> owed{false};
  std::atomic<int64_t> lately{0};
  // The same for the caller's waits alone (see CallerSpinFor).
  std::atomic<int64_t> callerLately{0};
};

// Notes a wait's time in what the waits of its kind took lately: a quarter of the new time and
// three quarters of the old, so that one long wait does not stop the spinning of the next
// (several threads may note at once; one note may then be lost, which does no harm).
void NoteWaitTime(std::atomic<int64_t>& lately, int64_t nanos) {
  const int64_t before = lately.load(std::memory_order_relaxed);
  lately.store(before + (nanos - before) / 4, std::memory_order_relaxed);
}

// How long a wait spins when the waits of its kind took about lately.
std::chrono::nanoseconds SpinFor(int64_t lately) {
  return lately <= std::chrono::nanoseconds(SpinTime).count() ? std::chrono::nanoseconds(SpinTime)
                                                              : std::chrono::nanoseconds(0);
}

// The most a wait of the caller spins.
constexpr auto CallerSpinCap = std::chrono::microseconds(50);

// How long a wait of the caller spins when its waits of the kind took about lately and a
// sleeping thread takes about wakeUp to run again once woken. The run lasts as long as the
// caller's part of it, so a sleep there makes the whole run a wake-up longer (20 to 40
// microseconds on a virtual machine, far longer on busy processors), while a helper's sleep
// delays only that helper: the caller spins for as long as a wake-up takes, while its waits of
// the kind are no longer than that.
std::chrono::nanoseconds CallerSpinFor(int64_t lately, int64_t wakeUp) {
  const int64_t budget = std::clamp<int64_t>(wakeUp, std::chrono::nanoseconds(SpinTime).count(),
                                             std::chrono::nanoseconds(CallerSpinCap).count());
  return std::chrono::nanoseconds(lately <= budget ? budget : 0);
}

// The helpers and the job they share. Made once and never destroyed: helpers may still wait on
// it while the process ends, and those asleep in a wait of a job that has ended wake on it.
struct Helpers {
  std::mutex mutex;  // guards started and the start of a job
  int started = 0;   // helpers 1 .. started run
  // Rises after every new job and every get-ready call; sleeping helpers wait on it.
  WaitWord bell;
  // The serial of the last job << 8 | its thread count; helpers watch it for the next job.
  std::atomic<uint64_t> job{0};
  // Who sits at the job (see seats above). work and context are written before the job opens
  // and stay unchanged until every helper inside has left.
  std::atomic<uint64_t> seatWord{0};
  SharedWork work = nullptr;
  void* context = nullptr;
  // The waits within a job sleep on these, one for each kind of wait.
  Progress progress[RunWaitKinds];
  // Rises when the last helper inside a closed job leaves; the caller sleeps on it.
  WaitWord left;
  // When WakeHelpers was last called (steady nanoseconds; -1: not since the last job), and
  // about how long it was called ahead of the jobs of late. Drawing thread.
  int64_t wokenAt = -1;
  int64_t leadLately = 0;
  // When the bell last rang (steady nanoseconds), and about how long helpers asleep on it took
  // to run again of late (as NoteWaitTime keeps it): a few microseconds on idle processors,
  // far longer where other processes keep them busy.
  std::atomic<int64_t> rungAt{0};
  std::atomic<int64_t> wakeLately{0};
};

// How long a helper woken ahead of a job watches for it before it sleeps again: no longer than
// a spin. So WakeHelpers wakes the helpers only where that costs no long watching: while the
// jobs of late came within a wake-up and a watch of the call (a helper woken then finds the job
// there, or comes to it within its watch). Otherwise the job's own call wakes them, which costs
// the job a wake-up and spares each helper the watching of the pass's whole set-up.
constexpr auto WatchTime = SpinTime;

Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

// The job a helper thread sits at (0: none; the caller and other threads never do).
thread_local uint64_t seatedSerial = 0;

// Processor time of this thread's waits within the work of runs so far, while statistics are
// gathered: the work's own time is what its call took less this.
thread_local int64_t waitedInWork = 0;

// Calls the work of a run at a seat, and counts its processor time, waits left out, when
// statistics are gathered.
void RunWork(SharedWork work, void* context, int seat) {
  PassStatistics* statistics = GatheringPassStatistics();
  if (!statistics) {
    work(context, seat);
    return;
  }
  const int64_t waitedBefore = waitedInWork;
  const int64_t start = ThreadCpuNanos();
  work(context, seat);
  AddStatistic(statistics->workNanos, ThreadCpuNanos() - start - (waitedInWork - waitedBefore));
}

// Counts a wait's time in what waits of its kind took lately and, when statistics are
// gathered, its processor time: the time it spun and the processor time of its sleeps.
class WaitTimer {
 public:
  WaitTimer(std::atomic<int64_t>& lately, int kind, bool caller)
      : lately_(lately),
        kind_(kind),
        statistics_(GatheringPassStatistics()),
        start_(SteadyNanos()),
        caller_(caller) {
    inWaitOrIdle = true;
  }
  ~WaitTimer() {
    inWaitOrIdle = false;
    const int64_t took = SteadyNanos() - start_;
    // A wait that slept ended a wake-up after what it waited for was done.
    const int64_t wakeUp =
        std::max<int64_t>(std::chrono::nanoseconds(SpinTime).count(),
                          TheHelpers().wakeLately.load(std::memory_order_relaxed));
    NoteWaitTime(lately_, slept_ ? std::max<int64_t>(took - wakeUp, 0) : took);
    if (!statistics_) return;
    const int64_t spent = took - sleptNanos_ + sleptCpuNanos_;
    waitedInWork += spent;
    AddStatistic(statistics_->waitNanos, spent);
    AddStatistic(statistics_->waitNanosOf[kind_], spent);
    if (caller_) AddStatistic(statistics_->callerWaitNanosOf[kind_], took);
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;

  template <typename Sleep>
  void Time(Sleep sleep) {
    slept_ = true;
    if (!statistics_) {
      sleep();
      return;
    }
    const int64_t start = SteadyNanos();
    const int64_t cpuStart = ThreadCpuNanos();
    sleep();
    sleptCpuNanos_ += ThreadCpuNanos() - cpuStart;
    sleptNanos_ += SteadyNanos() - start;
  }

 private:
  std::atomic<int64_t>& lately_;
  int kind_;
  PassStatistics* statistics_;
  int64_t start_;
  bool caller_;  // the wait is the caller's
  bool slept_ = false;
  int64_t sleptNanos_ = 0;
  int64_t sleptCpuNanos_ = 0;
};

// Inside the job of that serial, unless it is closed or already another: on first coming, and
// again after a sleep in a wait.
bool Join(Helpers& h, uint64_t serial) {
  uint64_t word = h.seatWord.load(std::memory_order_acquire);
  for (;;) {
    if (seats::Serial(word) != serial || (word & seats::Closed)) return false;
    if (h.seatWord.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) return true;
  }
}

void Leave(Helpers& h) {
  const uint64_t after = h.seatWord.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The caller waits for the helpers inside only once it has closed the job.
  if ((after & seats::Closed) && seats::Inside(after) == 0) h.left.FetchAdd(1);
}

// Takes the jobs that have a seat for this helper. A helper sleeps on the bell as soon as it
// has left a job (the next pass is a pointer move away); rung ahead of a job, it watches for the
// job a while, so that the job does not wait for it to be scheduled again.
void HelperLoop(int helper) {
  MaskFloatingPointUnderflow();
  inWaitOrIdle = true;
  Helpers& h = TheHelpers();
  uint64_t seenJob = 0;
  auto watch = std::chrono::microseconds(0);
  // When statistics are gathered: the processor time when this helper last left work.
  int64_t leftWork = -1;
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
        NoteWaitTime(h.wakeLately, SteadyNanos() - h.rungAt.load(std::memory_order_relaxed));
        watch = WatchTime;
        continue;
      }
    }
    seenJob = job;
    watch = std::chrono::microseconds(0);
    if (helper >= static_cast<int>(job & 0xFF)) continue;
    const uint64_t serial = job >> 8;
    if (!Join(h, serial)) continue;
    seatedSerial = serial;
    PassStatistics* statistics = GatheringPassStatistics();
    if (statistics && leftWork >= 0)
      AddStatistic(statistics->idleNanos, ThreadCpuNanos() - leftWork);
    // Helper i always takes seat i: the rows a seat works on first stay in the caches of the
    // same thread from pass to pass.
    inWaitOrIdle = false;
    RunWork(h.work, h.context, helper);
    inWaitOrIdle = true;
    // Still seated unless a wait found the job over.
    if (seatedSerial != 0) Leave(h);
    seatedSerial = 0;
    leftWork = GatheringPassStatistics() ? ThreadCpuNanos() : -1;
  }
}

void RingBell(Helpers& h) {
  h.rungAt.store(SteadyNanos(), std::memory_order_relaxed);
  h.bell.FetchAdd(1);
}

// Notes how long ahead of a job WakeHelpers was called, as NoteWaitTime does.
void NoteLead(Helpers& h, int64_t nanos) { h.leadLately += (nanos - h.leadLately) / 4; }

void StartHelpers(Helpers& h, int threads) {
  while (h.started < threads - 1) std::thread(HelperLoop, ++h.started).detach();
}

}  // namespace

void WaitWord::WakeSleepers() { WakeOneSleeper(word_, sleepers_, owed_); }

void WaitWord::Store(uint32_t value) {
  word_.store(value);
  WakeSleepers();
}

uint32_t WaitWord::FetchAdd(uint32_t amount) {
  const uint32_t before = word_.fetch_add(amount);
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
    HandOnWakeUp(word_, sleepers_, owed_);
    now = word_.load(std::memory_order_acquire);
  }
  return now;
}

bool WaitInRun(RunWait kind, RunTest done, const void* argument) {
  if (done(argument)) return true;
  Helpers& h = TheHelpers();
  Progress& progress = h.progress[static_cast<int>(kind)];
  // Helpers wait seated; the caller never sits at a job.
  const bool caller = seatedSerial == 0;
  std::atomic<int64_t>& lately = caller ? progress.callerLately : progress.lately;
  WaitTimer timer(lately, static_cast<int>(kind), caller);
  const int64_t before = lately.load(std::memory_order_relaxed);
  const auto spin = caller ? CallerSpinFor(before, h.wakeLately.load(std::memory_order_relaxed))
                           : SpinFor(before);
  if (spin.count() > 0) {
    const auto until = std::chrono::steady_clock::now() + spin;
    do {
      for (int i = 0; i < 16; ++i) {
        CpuPause();
        if (done(argument)) return true;
      }
    } while (std::chrono::steady_clock::now() < until);
  }
  for (;;) {
    // Counted as asleep before the word and the test are read: progress made after the test
    // sees the sleeper and moves the word, and the futex does not sleep (the changes that
    // progress tells of, the sleepers and the test are all sequentially consistent).
    progress.sleepers.fetch_add(1);
    const uint32_t seen = progress.word.load();
    if (done(argument)) {
      progress.sleepers.fetch_sub(1);
      return true;
    }
    const uint64_t serial = seatedSerial;
    // A helper sleeps outside the job: the caller need not wait for it to wake to end the job.
    if (serial != 0) Leave(h);
    timer.Time([&] { FutexSleepWhile(progress.word, seen); });
    progress.sleepers.fetch_sub(1);
    HandOnWakeUp(progress.word, progress.sleepers, progress.owed);
    if (serial != 0 && !Join(h, serial)) {
      seatedSerial = 0;
      return false;
    }
    if (done(argument)) return true;
  }
}

void RunProgress(RunWait kind) {
  Progress& progress = TheHelpers().progress[static_cast<int>(kind)];
  if (progress.sleepers.load() == 0) return;
  progress.word.fetch_add(1);
  WakeOneSleeper(progress.word, progress.sleepers, progress.owed);
}

namespace {

constexpr uint64_t Range(int32_t first, int32_t end) {
  return static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32 | static_cast<uint32_t>(end);
}
constexpr int32_t First(uint64_t range) { return static_cast<int32_t>(range >> 32); }
constexpr int32_t End(uint64_t range) { return static_cast<int32_t>(range & 0xFFFFFFFFu); }

}  // namespace

void SharedItems::Reset(int32_t count, int seats) {
  count = std::max(count, 0);
  seats_ = std::clamp(seats, 1, MaxRenderThreads);
  for (int s = 0; s < MaxRenderThreads; ++s) {
    const auto bound = [&](int b) {
      return static_cast<int32_t>(static_cast<int64_t>(count) * std::min(b, seats_) / seats_);
    };
    homes_[s].range.store(Range(bound(s), bound(s + 1)), std::memory_order_relaxed);
  }
  unfinished_.store(count, std::memory_order_release);
}

int32_t SharedItems::Take(int seat) {
  // The front of the seat's own home.
  std::atomic<uint64_t>& own = homes_[seat].range;
  for (uint64_t range = own.load(std::memory_order_relaxed); First(range) < End(range);) {
    if (own.compare_exchange_weak(range, range + (uint64_t{1} << 32), std::memory_order_relaxed)) {
      return First(range);
    }
  }
  // The back of another's, the next seats first.
  for (int i = 1; i < seats_; ++i) {
    std::atomic<uint64_t>& other = homes_[(seat + i) % seats_].range;
    for (uint64_t range = other.load(std::memory_order_relaxed); First(range) < End(range);) {
      if (other.compare_exchange_weak(range, range - 1, std::memory_order_relaxed)) {
        return End(range) - 1;
      }
    }
  }
  return -1;
}

void SharedItems::Finish() {
  if (unfinished_.fetch_sub(1) == 1) RunProgress(RunWait::items);
}

bool SharedItems::WaitUntilFinished() const {
  return WaitInRun(
      RunWait::items,
      [](const void* items) { return static_cast<const SharedItems*>(items)->Finished(); }, this);
}

void SharedGate::Open() {
  open_.store(true);
  RunProgress(RunWait::gate);
}

bool SharedGate::WaitUntilOpen() const {
  return WaitInRun(
      RunWait::gate,
      [](const void* gate) { return static_cast<const SharedGate*>(gate)->IsOpen(); }, this);
}

void SharedTurn::Release() {
  held_.store(false);
  RunProgress(RunWait::turn);
}

bool SharedTurn::WaitUntilFree() const {
  return WaitInRun(
      RunWait::turn,
      [](const void* turn) { return !static_cast<const SharedTurn*>(turn)->held_.load(); }, this);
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
  h.wokenAt = SteadyNanos();
  const int64_t wakeUp = h.wakeLately.load(std::memory_order_relaxed);
  if (h.leadLately <= wakeUp + std::chrono::nanoseconds(WatchTime).count()) RingBell(h);
}

double HelperWakeUpSeconds() {
  const int64_t wakeUp = std::max<int64_t>(std::chrono::nanoseconds(SpinTime).count(),
                                           TheHelpers().wakeLately.load(std::memory_order_relaxed));
  return static_cast<double>(wakeUp) * 1e-9;
}

void RunShared(int threads, SharedWork work, void* context) {
  threads = std::clamp(threads, 1, MaxRenderThreads);
  if (threads == 1) {
    RunWork(work, context, 0);
    return;
  }
  Helpers& h = TheHelpers();
  if (h.wokenAt >= 0) {
    NoteLead(h, SteadyNanos() - h.wokenAt);
    h.wokenAt = -1;
  }
  {
    std::lock_guard<std::mutex> guard(h.mutex);
    StartHelpers(h, threads);
    h.work = work;
    h.context = context;
    const uint64_t serial = (h.job.load() >> 8) + 1;
    h.seatWord.store(serial << seats::SerialShift);
    h.job.store(serial << 8 | static_cast<uint64_t>(threads));
  }
  RingBell(h);
  RunWork(work, context, 0);
  // No helper joins or comes back from a sleep from here on; those inside finish what they
  // took. Those asleep in a wait wake to find the job over.
  const uint32_t seenLeft = h.left.Load();
  const uint64_t word = h.seatWord.fetch_or(seats::Closed, std::memory_order_acq_rel);
  for (int kind = 0; kind < RunWaitKinds; ++kind) RunProgress(static_cast<RunWait>(kind));
  if (seats::Inside(word) == 0) return;
  PassStatistics* statistics = GatheringPassStatistics();
  const int64_t start = statistics ? ThreadCpuNanos() : 0;
  const int64_t steadyStart = statistics ? SteadyNanos() : 0;
  // The last to leave raises left once it sees the job closed.
  for (uint32_t now = seenLeft; now == seenLeft;) now = h.left.WaitWhile(seenLeft);
  if (statistics) {
    const int64_t spent = ThreadCpuNanos() - start;
    AddStatistic(statistics->waitNanos, spent);
    AddStatistic(statistics->waitNanosOf[RunWaitKinds], spent);
    AddStatistic(statistics->callerWaitNanosOf[RunWaitKinds], SteadyNanos() - steadyStart);
  }
}
