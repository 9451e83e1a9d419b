#include "shell/redraw_requests.h"

#include <mutex>

#include "platform/dos/semaphores.h"

std::atomic<uint32_t> RedrawFlags{0};

namespace {

// The requester's own handle to the redraw event, opened by name on first use, so that
// requests made before the event exists (or after a failed creation) still set the bits.
HEV RequesterHandle() {
  static std::mutex mutex;
  static HEV handle = nullptr;
  std::lock_guard<std::mutex> guard(mutex);
  if (!handle && DosOpenEventSem(RedrawEventName, &handle) != NO_ERROR) handle = nullptr;
  return handle;
}

}  // namespace

int RequestRedraw(uint32_t bits) {
  RedrawFlags.fetch_or(bits);
  if (HEV event = RequesterHandle()) DosPostEventSem(event);
  return 0;
}
