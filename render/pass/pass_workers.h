// The threads of a render pass: the drawing thread and helpers that it wakes to share the work
// of a pass. Helpers run only while the drawing thread works on a pass; between passes they
// sleep, and they are never stopped (the process may end at any time, as with the drawing
// thread). Every wait spins a few microseconds (about what a sleep and its wake-up cost) and
// then sleeps until what it waits for is done; a kind of wait that has been taking longer of
// late sleeps at once.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int MaxRenderThreads = 16;

// Sets how many threads a pass uses, the drawing thread included (clamped to
// 1..MaxRenderThreads). Until it is called, a pass uses the machine's hardware threads, at most
// DefaultRenderThreadsCap. Takes effect at the next pass; call it from the thread that runs
// passes, or before any pass.
inline constexpr int DefaultRenderThreadsCap = 4;
void SetRenderThreads(int count);
int RenderThreads();

// Starts the helpers that a RunShared on threads threads will need and, while the RunShared
// calls of late came within about a wake-up of the helpers and a few microseconds of this call,
// wakes them so that they are ready when it comes (they watch for it a few microseconds, then
// sleep again); otherwise RunShared wakes them itself. Any time before RunShared, from the
// thread that calls it.
void WakeHelpers(int threads);

// Runs work(context, seat) on the calling thread with seat 0, and on each helper of seats 1 ..
// threads - 1 that comes while that call lasts (each seat at most once, always on the same
// helper thread). A helper that comes after the caller's own call has returned does not run
// it, and one that waits within it longer than a short spin gives up its seat while it sleeps
// (WaitInRun): a helper that another process keeps off its core, or that sleeps, holds up
// nothing it has not begun.
// So the work is shared out in SharedItems that whoever is there takes, and the caller's call
// alone must be able to do all of it. Returns once every helper has left the work. One caller
// at a time.
using SharedWork = void (*)(void* context, int seat);
void RunShared(int threads, SharedWork work, void* context);

// About how long a helper asleep has taken of late to run again once woken, in seconds (at
// least a spin's length).
double HelperWakeUpSeconds();

// What the waits within a RunShared wait for, each kind woken on its own.
enum class RunWait { items, gate, turn };
inline constexpr int RunWaitKinds = 3;

// Waits within the work of a RunShared until done(argument) holds: a few microseconds of
// spinning (none when the waits of the kind have been taking longer of late), then a sleep
// until the kind of wait is woken (RunProgress). What done reads, and
// the changes RunProgress tells of, must be sequentially consistent. Returns false when, on a
// helper, the run ended while it slept: the work must then return at once without touching its
// context again. The caller's waits always return true.
using RunTest = bool (*)(const void* argument);
[[nodiscard]] bool WaitInRun(RunWait kind, RunTest done, const void* argument);
// Wakes the waits of that kind: after what they wait for may have come true.
void RunProgress(RunWait kind);

// Items 0 .. count - 1 of one stage of shared work, each taken by one thread. Each seat has a
// home among them, consecutive items that it takes first, from the front; once its home is
// empty it takes from the back of others'. So while no thread is slowed, each seat works on the
// same items in every stage and pass; one slowed by another process takes fewer.
class SharedItems {
 public:
  // Before the threads share them: seat s of seats gets items count x s / seats up to
  // count x (s + 1) / seats.
  void Reset(int32_t count, int seats);
  // An item no thread has taken yet, for that seat, or -1 when every one is taken.
  int32_t Take(int seat);
  // Notes that an item taken is done.
  void Finish();
  bool Finished() const { return unfinished_.load() == 0; }
  // Waits within a run until every item is done; false as WaitInRun.
  [[nodiscard]] bool WaitUntilFinished() const;

 private:
  // The untaken items of a home, first << 32 | end.
  struct alignas(64) Home {
    std::atomic<uint64_t> range{0};
  };
  Home homes_[MaxRenderThreads];
  int seats_ = 1;
  alignas(64) std::atomic<int32_t> unfinished_{0};
};

// Shut until one thread opens it; the others wait at it within a run.
class SharedGate {
 public:
  void Open();
  bool IsOpen() const { return open_.load(); }
  [[nodiscard]] bool WaitUntilOpen() const;

 private:
  std::atomic<bool> open_{false};
};

// Held by one thread at a time; the others wait for it within a run.
class SharedTurn {
 public:
  bool TryTake() { return !held_.exchange(true, std::memory_order_acquire); }
  void Release();
  // Returns once the turn is free (it may be taken again at once by another); false as
  // WaitInRun.
  [[nodiscard]] bool WaitUntilFree() const;

 private:
  std::atomic<bool> held_{false};
};

// A word that threads wait on until it no longer holds a value: a few microseconds of spinning,
// then a sleep (a futex: the kernel checks the value again before it sleeps, so no change is
// missed). Every change wakes the threads asleep on it.
class WaitWord {
 public:
  explicit WaitWord(uint32_t value = 0) : word_(value) {}
  uint32_t Load() const { return word_.load(std::memory_order_acquire); }
  void Store(uint32_t value);
  // Returns the value before.
  uint32_t FetchAdd(uint32_t amount);
  // Returns once the word no longer holds value; returns what it holds then.
  uint32_t WaitWhile(uint32_t value) const;
  // The same without spinning first: for a wait known to be long.
  uint32_t SleepWhile(uint32_t value) const;

 private:
  void WakeSleepers();
  std::atomic<uint32_t> word_;
  mutable std::atomic<int32_t> sleepers_{0};
  // Whether a wake-up of the other sleepers is still to be handed on by one woken.
  mutable std::atomic<bool> owed_{false};
};
