// The threads of a render pass: the drawing thread and helpers that it wakes to share the work
// of a pass. Helpers run only while the drawing thread works on a pass; between passes they
// sleep, and they are never stopped (the process may end at any time, as with the drawing
// thread). Every wait spins a few microseconds and then sleeps until what it waits for is done.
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

// Wakes the helpers that a RunShared on threads threads will need, so that they are ready when
// it comes (they watch for it a little while, then sleep again). Any time before RunShared.
void WakeHelpers(int threads);

// Runs work(context, seat) on the calling thread with seat 0, and on each helper that comes
// while that call lasts, with a seat of its own (1 .. threads - 1, each at most once). A helper
// that comes after the caller's own call has returned does not run it: a helper that another
// process keeps off its core holds up nothing it has not begun. So the work is shared out in
// SharedItems that whoever is there takes, and the caller's call alone must be able to do all of
// it. Returns once every call of work has returned. One caller at a time.
using SharedWork = void (*)(void* context, int seat);
void RunShared(int threads, SharedWork work, void* context);

// A word that threads wait on until it no longer holds a value: a few microseconds of spinning,
// then a sleep (a futex: the kernel checks the value again before it sleeps, so no change is
// missed). Every change wakes the threads asleep on it.
class WaitWord {
 public:
  explicit WaitWord(uint32_t value = 0) : word_(value) {}
  uint32_t Load() const { return word_.load(std::memory_order_acquire); }
  void Store(uint32_t value);
  uint32_t Exchange(uint32_t value);
  // Return the value before.
  uint32_t FetchAdd(uint32_t amount);
  uint32_t FetchSub(uint32_t amount);
  // Returns once the word no longer holds value; returns what it holds then.
  uint32_t WaitWhile(uint32_t value) const;
  // The same without spinning first: for a wait known to be long.
  uint32_t SleepWhile(uint32_t value) const;

 private:
  void WakeSleepers();
  std::atomic<uint32_t> word_;
  mutable std::atomic<int32_t> sleepers_{0};
};

// Items 0 .. count - 1 of one stage of shared work, each taken by one thread, whichever asks
// first: a thread that works more slowly than the others takes fewer.
class SharedItems {
 public:
  // Before the threads share them.
  void Reset(int32_t count);
  // An item no thread has taken yet, or -1 when every one is taken.
  int32_t Take();
  // Notes that an item taken is done.
  void Finish() { unfinished_.FetchSub(1); }
  // Returns once every item is done.
  void WaitUntilFinished() const;

 private:
  alignas(64) std::atomic<int32_t> next_{0};
  int32_t count_ = 0;
  alignas(64) WaitWord unfinished_;
};

// Shut until one thread opens it; the others wait at it.
class SharedGate {
 public:
  void Open() { open_.Store(1); }
  void WaitUntilOpen() const {
    while (open_.WaitWhile(0) == 0) {
    }
  }

 private:
  WaitWord open_;
};

// Held by one thread at a time; the others wait for it.
class SharedTurn {
 public:
  bool TryTake() { return held_.Exchange(1) == 0; }
  void Release() { held_.Store(0); }
  // Returns once the turn is free (it may be taken again at once by another).
  void WaitUntilFree() const { held_.WaitWhile(1); }

 private:
  WaitWord held_;
};
