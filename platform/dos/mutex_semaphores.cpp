// Mutex semaphores: owned by one thread at a time; the owner's requests nest.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/semaphores.h"

// The inner mutex only guards these fields during a call; ownership itself is the pair of owner
// and depth. Depth 0 means free, and owner counts only while depth is above 0.
struct MutexSemaphoreRecord {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  ULONG depth = 0;
  std::vector<const SemaphoreWaker*> wakers;
};

APIRET DosCreateMutexSem(const char* /*name*/, HMTX* mutex, ULONG /*attributes*/,
                         BOOL initiallyOwned) {
  if (!mutex) return ERROR_INVALID_PARAMETER;
  *mutex = new MutexSemaphoreRecord;
  if (initiallyOwned) {
    (*mutex)->owner = std::this_thread::get_id();
    (*mutex)->depth = 1;
  }
  return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX mutex) {
  if (!mutex) return ERROR_INVALID_HANDLE;
  delete mutex;
  return NO_ERROR;
}

APIRET DosRequestMutexSem(HMTX mutex, ULONG timeout) {
  if (!mutex) return ERROR_INVALID_HANDLE;
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex->mutex);
  // Checked before waiting, since an owner would otherwise wait for its own release. Two requests
  // bring depth to 2, and it takes two releases to free the semaphore.
  if (mutex->depth > 0 && mutex->owner == self) {
    ++mutex->depth;
    return NO_ERROR;
  }
  auto isFree = [mutex] { return mutex->depth == 0; };
  if (timeout == SEM_INDEFINITE_WAIT) {
    // Returns with the inner mutex held again, so no other thread can slip in before the owner is
    // set below.
    mutex->released.wait(lock, isFree);
  } else if (!mutex->released.wait_for(lock, std::chrono::milliseconds(timeout), isFree)) {
    return ERROR_TIMEOUT;
  }
  mutex->owner = self;
  mutex->depth = 1;
  return NO_ERROR;
}

APIRET DosReleaseMutexSem(HMTX mutex) {
  if (!mutex) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(mutex->mutex);
  if (mutex->depth == 0 || mutex->owner != std::this_thread::get_id()) return ERROR_NOT_OWNER;
  // Only the outermost release frees the semaphore and wakes others.
  if (--mutex->depth == 0) {
    mutex->owner = std::thread::id();
    // One waiter is enough, as only one can become owner. It is not a handover: if another thread
    // takes the semaphore first, the woken one finds depth above 0 and waits on.
    mutex->released.notify_one();
    for (const SemaphoreWaker* waker : mutex->wakers) (*waker)();
  }
  return NO_ERROR;
}

APIRET DosAddMutexSemWaker(HMTX mutex, const SemaphoreWaker* waker) {
  if (!mutex) return ERROR_INVALID_HANDLE;
  if (!waker || !*waker) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(mutex->mutex);
  mutex->wakers.push_back(waker);
  return NO_ERROR;
}

APIRET DosRemoveMutexSemWaker(HMTX mutex, const SemaphoreWaker* waker) {
  if (!mutex) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(mutex->mutex);
  // Compares addresses, so the pointer must be the one that was added.
  auto found = std::find(mutex->wakers.begin(), mutex->wakers.end(), waker);
  if (found == mutex->wakers.end()) return ERROR_INVALID_PARAMETER;
  mutex->wakers.erase(found);
  return NO_ERROR;
}
