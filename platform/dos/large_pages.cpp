#include "platform/dos/large_pages.h"

#include <sys/mman.h>

namespace {

// The transparent large page of x86-64 and of most other 64-bit systems.
constexpr uintptr_t LargePage = uintptr_t{2} << 20;

}  // namespace

LargePageSpan LargePagesWithin(const void* start, size_t bytes) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(start);
  const uintptr_t begin = (first + LargePage - 1) & ~(LargePage - 1);
  const uintptr_t end = (first + bytes) & ~(LargePage - 1);
  return end > begin ? LargePageSpan{begin, end} : LargePageSpan{begin, begin};
}

void AdviseLargePages(void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const LargePageSpan span = LargePagesWithin(start, bytes);
  // Only advice: a refusal leaves the buffer as fast as it was.
  if (span.end > span.begin) (void)madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}
