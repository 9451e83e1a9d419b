#include "platform/dos/memory_failure.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<MemoryFailureReport> Report{nullptr};
std::atomic<bool> Reporting{false};

}  // namespace

void SetMemoryFailureReport(MemoryFailureReport report) { Report.store(report); }

void FailForMemory() {
  // Only the first failure is told; a second one (another thread's, or the report's own
  // box running out too) must not wait for the first, which may need the waiting thread.
  if (!Reporting.exchange(true)) {
    if (MemoryFailureReport report = Report.load()) {
      report();
    } else {
      std::fputs("out of memory\n", stderr);
    }
  }
  std::fflush(nullptr);
  std::_Exit(1);
}
