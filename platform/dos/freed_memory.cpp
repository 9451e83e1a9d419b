#include "platform/dos/freed_memory.h"

// Any C library header names the library; glibc's then has the call.
#include <cstdlib>
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define QUORB_TRIM_ARENAS 1
#endif

void ReturnFreedMemory() {
  // Under a sanitizer its own allocator holds the memory, and trimming glibc's arenas beside it
  // breaks their bookkeeping at a thread's end.
#if defined(QUORB_TRIM_ARENAS)
  // 0: keep no slack at the top of the heap either.
  (void)malloc_trim(0);
#endif
}
