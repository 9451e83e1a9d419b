#include "platform/dos/memory_failure.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How long a failure on another thread lets the first one's report stay up. Not for ever:
// that report may wait for the very thread that failed second (a box needs the window thread).
constexpr auto ReportWait = std::chrono::seconds(30);

std::atomic<MemoryFailureReport> Report{nullptr};
std::atomic<bool> Reporting{false};
std::atomic<std::thread::id> Reporter{};

[[noreturn]] void End() {
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void SetMemoryFailureReport(MemoryFailureReport report) { Report.store(report); }

void FailForMemory() {
  if (!Reporting.exchange(true)) {
    Reporter.store(std::this_thread::get_id());
    if (MemoryFailureReport report = Report.load()) {
      report();
    } else {
      std::fputs("out of memory\n", stderr);
    }
    End();
  }
  // The report itself ran out of memory: it cannot be told again.
  if (Reporter.load() == std::this_thread::get_id()) End();
  std::this_thread::sleep_for(ReportWait);
  End();
}
