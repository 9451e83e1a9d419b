#include "render/vector_way.h"

#include <atomic>

namespace {

bool MachineHasAvx512() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The checks include the operating system's saving of the vector registers.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return has;
#else
  return false;
#endif
}

std::atomic<bool> plainForced{false};

}  // namespace

bool UseAvx512() { return !plainForced.load(std::memory_order_relaxed) && MachineHasAvx512(); }

void ForcePlainWay(bool plain) { plainForced.store(plain, std::memory_order_relaxed); }
