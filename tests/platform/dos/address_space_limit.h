// Running out of memory on purpose: a limit on the test process's address space, a little
// above what it uses already. Only in a forked child, and never under a sanitizer.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceIsReserved = true;  // the sanitizers reserve terabytes up front
#else
constexpr bool AddressSpaceIsReserved = false;
#endif

// The address space the process uses now, in bytes.
inline long VirtualBytes() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// Leaves the process room for extra bytes more than it uses now; false when that cannot be set.
inline bool LimitAddressSpace(rlim_t extra) {
  struct rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(VirtualBytes()) + extra;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
