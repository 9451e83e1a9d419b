// The threads of a render pass: the drawing thread and helpers that it wakes for the parts of
// a pass that split into bands of rows. Helpers run only while the drawing thread waits for
// them inside a pass; between passes they sleep, and they are never stopped (the process may
// end at any time, as with the drawing thread).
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

// Wakes the helpers that a RunOnBands of bands bands will need, so that they are ready when it
// comes (they watch for it a little while, then sleep again). Any time before RunOnBands.
// Helpers sleep as soon as their band is done; the caller of RunOnBands, waiting for the last
// band, spins a few microseconds and then sleeps too.
void WakeHelpers(int bands);

// Runs work(context, band) for band = 0 .. bands - 1 at the same time: band 0 on the calling
// thread, the others on helpers (started on first use). Returns when every band has returned.
// One caller at a time; bands is at most RenderThreads().
using BandWork = void (*)(void* context, int band);
void RunOnBands(int bands, BandWork work, void* context);

// A barrier for the bands of one RunOnBands: every band waits in Arrive until all have arrived.
// The waits spin a few microseconds, then sleep until the last band arrives.
class BandBarrier {
 public:
  explicit BandBarrier(int bands) : bands_(bands) {}
  void Arrive();

 private:
  const int bands_;
  std::atomic<int> arrived_{0};
  std::atomic<uint32_t> round_{0};
};

// Waits (spinning, then yielding) until done() is true.
template <typename Done>
void WaitUntil(Done done);
void SpinPause(int& spins);

template <typename Done>
void WaitUntil(Done done) {
  for (int spins = 0; !done();) SpinPause(spins);
}
