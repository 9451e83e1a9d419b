// Event and mutex semaphores of the control-program services.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

// Return codes. Every failure has a code of its own, so callers can tell them apart.
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_TIMEOUT = 640;
constexpr APIRET ERROR_DUPLICATE_NAME = 285;
constexpr APIRET ERROR_SEM_NOT_FOUND = 187;
constexpr APIRET ERROR_ALREADY_POSTED = 299;
constexpr APIRET ERROR_ALREADY_RESET = 300;
constexpr APIRET ERROR_NOT_OWNER = 288;

// Time-out meaning "wait without limit".
constexpr ULONG SEM_INDEFINITE_WAIT = 0xFFFFFFFFu;

// Creates an event semaphore, named (such as "\sem32\wrtevent") or unnamed (null name).
// initiallyPosted false creates it reset. A name already in use gives ERROR_DUPLICATE_NAME.
[[nodiscard]] APIRET DosCreateEventSem(const char* name, HEV* event, ULONG attributes,
                                       BOOL initiallyPosted);
// Opens an existing named event; ERROR_SEM_NOT_FOUND when no event has that name.
[[nodiscard]] APIRET DosOpenEventSem(const char* name, HEV* event);
// Closes one handle; the event lives on while other handles are open.
APIRET DosCloseEventSem(HEV event);
// Posts: wakes every waiter. ERROR_ALREADY_POSTED when it was posted already.
APIRET DosPostEventSem(HEV event);
// Resets; postCount (may be null) receives the posts since the last reset.
// ERROR_ALREADY_RESET when it was reset already.
APIRET DosResetEventSem(HEV event, ULONG* postCount);
// Waits until posted, for at most timeout milliseconds (or SEM_INDEFINITE_WAIT).
// NO_ERROR when posted, ERROR_TIMEOUT when the time ran out.
APIRET DosWaitEventSem(HEV event, ULONG timeout);

// Mutex semaphores, created unowned; requests by the owning thread nest.
[[nodiscard]] APIRET DosCreateMutexSem(const char* name, HMTX* mutex, ULONG attributes,
                                       BOOL initiallyOwned);
APIRET DosCloseMutexSem(HMTX mutex);
// NO_ERROR when owned, ERROR_TIMEOUT when the time ran out.
APIRET DosRequestMutexSem(HMTX mutex, ULONG timeout);
// ERROR_NOT_OWNER when the calling thread does not own it.
APIRET DosReleaseMutexSem(HMTX mutex);

// Wakers let a thread wait for a semaphore and for something else at once (the window
// services' waits, which keep serving messages): a waker is called each time the mutex is
// released or the event is posted, on the thread that did it, with the semaphore's own lock
// held, so that removing it returns only once no call of it runs. It must only signal.
// Removing one that was never added is ERROR_INVALID_PARAMETER.
using SemaphoreWaker = std::function<void()>;
APIRET DosAddMutexSemWaker(HMTX mutex, const SemaphoreWaker* waker);
APIRET DosRemoveMutexSemWaker(HMTX mutex, const SemaphoreWaker* waker);
APIRET DosAddEventSemWaker(HEV event, const SemaphoreWaker* waker);
APIRET DosRemoveEventSemWaker(HEV event, const SemaphoreWaker* waker);
