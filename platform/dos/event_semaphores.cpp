// Event semaphores. A handle refers to shared state; named events are kept in a registry so
// that another thread can open the same event by name.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/semaphores.h"

namespace {

// The state that all handles of one event share. The mutex guards the flag, the count, the handle
// number and the wakers; the name is set before the state is published in the registry and does
// not change afterwards.
struct EventState {
  std::mutex mutex;
  std::condition_variable posted;
  bool isPosted = false;
  ULONG postCount = 0;
  std::string name;
  int openHandles = 0;
  std::vector<const SemaphoreWaker*> wakers;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Weak references, so that the registry alone keeps no event alive; only the handles' records do.
std::map<std::string, std::weak_ptr<EventState>>& Registry() {
  static std::map<std::string, std::weak_ptr<EventState>> registry;
  return registry;
}

}  // namespace

struct EventSemaphoreRecord {
  std::shared_ptr<EventState> state;
};

namespace {

EventState* StateOf(HEV event) { return event && event->state ? event->state.get() : nullptr; }

}  // namespace

APIRET DosCreateEventSem(const char* name, HEV* event, ULONG /*attributes*/, BOOL initiallyPosted) {
  if (!event) return ERROR_INVALID_PARAMETER;
  *event = nullptr;
  auto state = std::make_shared<EventState>();
  state->isPosted = initiallyPosted != 0;
  state->openHandles = 1;
  if (name && *name) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto found = Registry().find(name);
    // The search and the insertion below happen under one lock, so two threads cannot both claim a
    // name. An expired entry counts as free and is overwritten.
    if (found != Registry().end() && !found->second.expired()) return ERROR_DUPLICATE_NAME;
    state->name = name;
    Registry()[name] = state;
  }
  *event = new EventSemaphoreRecord{std::move(state)};
  return NO_ERROR;
}

APIRET DosOpenEventSem(const char* name, HEV* event) {
  if (!event || !name || !*name) return ERROR_INVALID_PARAMETER;
  *event = nullptr;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto found = Registry().find(name);
  if (found == Registry().end()) return ERROR_SEM_NOT_FOUND;
  // Turns the weak reference into an owning one, so the state cannot vanish before the new handle
  // holds it.
  std::shared_ptr<EventState> state = found->second.lock();
  if (!state) return ERROR_SEM_NOT_FOUND;
  {
    std::lock_guard<std::mutex> stateGuard(state->mutex);
    ++state->openHandles;
  }
  *event = new EventSemaphoreRecord{std::move(state)};
  return NO_ERROR;
}

APIRET DosCloseEventSem(HEV event) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  bool lastHandle = false;
  {
    std::lock_guard<std::mutex> guard(state->mutex);
    lastHandle = --state->openHandles == 0;
  }
  // An unnamed event has an empty name and was never registered.
  if (lastHandle && !state->name.empty()) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Registry().erase(state->name);
  }
  // Both guards have been released by now: this may drop the last reference and destroy the state
  // along with its mutex.
  delete event;
  return NO_ERROR;
}

APIRET DosPostEventSem(HEV event) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(state->mutex);
  // Counted even when the event is already posted: three posts after a reset return NO_ERROR once
  // and ERROR_ALREADY_POSTED twice, and the next reset reports 3.
  ++state->postCount;
  if (state->isPosted) return ERROR_ALREADY_POSTED;
  state->isPosted = true;
  state->posted.notify_all();
  // Reached only when the event goes from reset to posted. The state's mutex is held, so a waker
  // must not call back into this event.
  for (const SemaphoreWaker* waker : state->wakers) (*waker)();
  return NO_ERROR;
}

APIRET DosAddEventSemWaker(HEV event, const SemaphoreWaker* waker) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  if (!waker || !*waker) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(state->mutex);
  // Only the pointer is kept, so the caller's waker must outlive its registration. Adding it to an
  // event that is already posted does not call it.
  state->wakers.push_back(waker);
  return NO_ERROR;
}

APIRET DosRemoveEventSemWaker(HEV event, const SemaphoreWaker* waker) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(state->mutex);
  // Found by address, one entry at a time: a waker added twice must be removed twice.
  auto found = std::find(state->wakers.begin(), state->wakers.end(), waker);
  if (found == state->wakers.end()) return ERROR_INVALID_PARAMETER;
  state->wakers.erase(found);
  return NO_ERROR;
}

APIRET DosResetEventSem(HEV event, ULONG* postCount) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> guard(state->mutex);
  // Filled in before the check, so the caller also gets a count, then 0, with ERROR_ALREADY_RESET.
  if (postCount) *postCount = state->postCount;
  if (!state->isPosted) return ERROR_ALREADY_RESET;
  state->isPosted = false;
  state->postCount = 0;
  return NO_ERROR;
}

APIRET DosWaitEventSem(HEV event, ULONG timeout) {
  EventState* state = StateOf(event);
  if (!state) return ERROR_INVALID_HANDLE;
  std::unique_lock<std::mutex> lock(state->mutex);
  if (timeout == SEM_INDEFINITE_WAIT) {
    // The condition lets an event already posted through at once and sends a spurious wake-up back
    // to waiting. Waiting does not reset the event.
    state->posted.wait(lock, [state] { return state->isPosted; });
    return NO_ERROR;
  }
  // A timeout of 0 just reports the present state.
  const bool posted = state->posted.wait_for(lock, std::chrono::milliseconds(timeout),
                                             [state] { return state->isPosted; });
  return posted ? NO_ERROR : ERROR_TIMEOUT;
}
