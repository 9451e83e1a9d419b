/*
 * Starts detached threads, handing procedure and argument over in a small heap block, and numbers
 * them with a counter of its own.
 */
#include "platform/dos/threads.h"

#include <atomic>
#include <cfenv>
#include <climits>
#include <pthread.h>

namespace {

struct ThreadStart {
  void (*proc)(void*);
  void* argument;
};

void* RunThread(void* raw) {
  // Copied and freed before the procedure runs, so nothing is left behind if it never returns.
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.proc(start.argument);
  return nullptr;
}

std::atomic<int> NextThreadId{1};

}  // namespace

int BeginThread(void (*proc)(void*), uint32_t stackSize, void* argument) {
  if (!proc) return -1;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return -1;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // The C library rounds small stacks up to its minimum; keep at least that.
  size_t stack = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
  pthread_attr_setstacksize(&attributes, stack);
  auto* start = new ThreadStart{proc, argument};
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, RunThread, start);
  pthread_attr_destroy(&attributes);
  if (failed) {
    // The new thread never ran, so the block is still ours; after a successful start it belongs to
    // RunThread and must not be touched here.
    delete start;
    return -1;
  }
  return NextThreadId.fetch_add(1);
}

void MaskFloatingPointUnderflow() { fedisableexcept(FE_UNDERFLOW); }
