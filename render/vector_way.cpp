/*
 * Decides which vector way is in force: the forced one if set, else the widest the processor
 * offers. The choice sits in one atomic that ForceVectorWay and StopForcingVectorWay write.
 * CurrentVectorWay reads it afresh on each call, so a change reaches later calls but not a routine
 * already chosen.
 */
#include "render/vector_way.h"

#include <atomic>

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The checks include the operating system's saving of the vector registers.
bool MachineHasAvx512() {
  // Asked once and kept; a static local is initialised a single time even when several threads
  // arrive together.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return has;
}
bool MachineHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
bool MachineHasAvx512() { return false; }
bool MachineHasAvx2() { return false; }
#endif

VectorWay BestWay() {
  if (MachineHasAvx512()) return VectorWay::Avx512;
  if (MachineHasAvx2()) return VectorWay::Avx2;
  return VectorWay::Plain;
}

// Lies outside the enumerators' 0 to 2, so that a forced Plain, which is 0, still counts as
// forced.
constexpr int NotForced = -1;
std::atomic<int> forced{NotForced};

}  // namespace

bool MachineHasVectorWay(VectorWay way) {
  switch (way) {
    case VectorWay::Plain:
      return true;
    case VectorWay::Avx2:
      return MachineHasAvx2();
    case VectorWay::Avx512:
      return MachineHasAvx512();
  }
  return false;
}

VectorWay CurrentVectorWay() {
  // Loaded once, so the test and the cast see the same value.
  const int way = forced.load(std::memory_order_relaxed);
  return way == NotForced ? BestWay() : static_cast<VectorWay>(way);
}

bool ForceVectorWay(VectorWay way) {
  if (!MachineHasVectorWay(way)) return false;
  forced.store(static_cast<int>(way), std::memory_order_relaxed);
  return true;
}

void StopForcingVectorWay() { forced.store(NotForced, std::memory_order_relaxed); }

const char* VectorWayName(VectorWay way) {
  switch (way) {
    case VectorWay::Plain:
      return "plain";
    case VectorWay::Avx2:
      return "avx2";
    case VectorWay::Avx512:
      return "avx512";
  }
  return "?";
}
