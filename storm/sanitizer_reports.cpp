#include "storm/sanitizer_reports.h"

#include <unistd.h>

#include <cstring>

#include "storm/storm_record.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORB_STORM_ADDRESS 1
#endif
#if __has_feature(thread_sanitizer)
#define QUORB_STORM_THREAD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORB_STORM_ADDRESS 1
#endif
#if defined(__SANITIZE_THREAD__)
#define QUORB_STORM_THREAD 1
#endif

const char* SanitizersInBuild() {
#if defined(QUORB_STORM_ADDRESS)
  return "AddressSanitizer and UndefinedBehaviorSanitizer";
#elif defined(QUORB_STORM_THREAD)
  return "ThreadSanitizer";
#else
  return nullptr;
#endif
}

// Replaces the runtimes' weak definition, which only prints the summary. Runs on whatever
// thread reported, possibly inside a signal handler: only writes and atomics.
extern "C" void __sanitizer_report_error_summary(const char* summary) {
  if (summary) {
    const ssize_t ignored = write(STDERR_FILENO, summary, std::strlen(summary));
    const ssize_t newline = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    (void)newline;
  }
  if (StormRecord* record = CurrentStormRecord()) {
    if (record->sanitizerReports.fetch_add(1) == 0) {
      record->firstReportEvent.store(record->event.load());
    }
  }
}
