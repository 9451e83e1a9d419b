#include "platform/dos/freed_memory.h"

// Any C library header names the library; glibc's then has the call.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // 0: keep no slack at the top of the heap either.
  (void)malloc_trim(0);
#endif
}
