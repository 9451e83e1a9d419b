/*
 * Carries messages between threads and runs the procedures they are meant for. Sent messages wait
 * in a queue's sent list and are served whenever its thread looks for a message or waits here;
 * posted ones wait in its posted list until NextMessage takes them. The queues are guarded by the
 * core lock, which is released around each procedure call and each wait, so the loops look at
 * everything afresh afterwards. The semaphore waits at the end reuse the same serving and waking
 * steps.
 */
#include "platform/win/message_loop.h"

#include <chrono>

#include "platform/dos/semaphores.h"
#include "platform/win/message_delivery.h"
#include "platform/win/win_core.h"

// Copies the procedure pointer under the lock and calls it without, because a procedure may call
// back into services that take the same non-recursive lock. A window that no longer exists gives
// 0.
MRESULT CallProcedure(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  PFNWP procedure = nullptr;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return 0;
    procedure = record->procedure;
  }
  if (!procedure) return WinDefWindowProc(window, message, param1, param2);
  return procedure(window, message, param1, param2);
}

namespace {

// Serves one message sent to the queue, releasing the lock while its procedure runs.
bool ServeOneSent(MessageQueueRecord* queue, std::unique_lock<std::mutex>& guard) {
  if (!queue || queue->sent.empty()) return false;
  std::shared_ptr<SentMessage> sent = queue->sent.front();
  // Taken off the list before the lock is released, so a nested loop inside the procedure cannot
  // serve it a second time.
  queue->sent.pop_front();
  guard.unlock();
  const MRESULT result = CallProcedure(sent->window, sent->message, sent->param1, sent->param2);
  guard.lock();
  sent->result = result;
  sent->done = true;
  WinCore& core = Core();
  // The sender's queue may have gone while the procedure ran, so it is looked up before it is
  // touched. A sender without a queue waits on the shared condition instead.
  if (sent->sender && core.queues.count(sent->sender)) {
    WakeQueue(sent->sender);
  } else {
    core.queuelessWakeUp.notify_all();
  }
  return true;
}

// Waits (under the lock, which it releases meanwhile) until the queue is woken or the host's
// clock reaches the deadline (negative: none). On the host thread the host's event processing
// runs during the wait. Spurious returns happen; callers check their condition again.
void WaitForWake(MessageQueueRecord* queue, int64_t deadline, std::unique_lock<std::mutex>& guard) {
  // The lock is released before the host waits, so other threads can queue messages for this one
  // meanwhile.
  if (queue == Core().hostQueue) {
    guard.unlock();
    {
      HostUse host;
      if (host) {
        host->waitForInput(deadline);
        guard.lock();
        return;
      }
    }
    guard.lock();
    // The host is gone: the thread waits like any other.
  }
  if (deadline < 0) {
    queue->wakeUp.wait(guard);
    return;
  }
  // With the deadline at 1500 and the host's clock at 1200 the wait lasts at most 300 ms; a
  // deadline already passed does not wait at all.
  const int64_t left = deadline - HostTime();
  if (left > 0) queue->wakeUp.wait_for(guard, std::chrono::milliseconds(left));
}

}  // namespace

MRESULT WinSendMsg(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  WinCore& core = Core();
  std::unique_lock<std::mutex> guard(core.lock);
  WindowRecord* target = FindWindow(window);
  if (!target) return 0;
  if (target->thread == std::this_thread::get_id()) {
    guard.unlock();
    return CallProcedure(window, message, param1, param2);
  }
  MessageQueueRecord* queue = target->queue;
  if (!queue || !core.queues.count(queue)) {
    SetLastError(WINERR_NO_MESSAGE_QUEUE);
    return 0;
  }
  MessageQueueRecord* own = CurrentQueue();
  // Shared by this call and the target's queue: the serving thread writes the result into it, and
  // it lives as long as either side holds it.
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->param1 = param1;
  sent->param2 = param2;
  sent->sender = own;
  queue->sent.push_back(sent);
  WakeQueue(queue);
  // Own sends are served before waiting. If A sends to B and B's procedure sends to A, A runs B's
  // message here, B gets its result and finishes, and only then is A's message done.
  while (!sent->done) {
    if (ServeOneSent(own, guard)) continue;
    if (own) {
      WaitForWake(own, -1, guard);
    } else {
      core.queuelessWakeUp.wait(guard);
    }
  }
  return sent->result;
}

BOOL WinPostMsg(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  MessageQueueRecord* queue = nullptr;
  if (!window) {
    queue = CurrentQueue();
  } else {
    WindowRecord* target = FindWindow(window);
    if (!target) return 0;
    queue = target->queue && core.queues.count(target->queue) ? target->queue : nullptr;
  }
  if (!queue) {
    SetLastError(WINERR_NO_MESSAGE_QUEUE);
    return 0;
  }
  // With a capacity of 10 and ten messages waiting, an eleventh is refused.
  if (message != WM_QUIT && static_cast<LONG>(queue->posted.size()) >= queue->capacity) {
    SetLastError(WINERR_QUEUE_FULL);
    return 0;
  }
  // Time and pointer position are those of the posting, not of the moment the message is fetched.
  PostLocked(queue, QMSG{window, message, param1, param2, static_cast<ULONG>(HostTime()),
                         core.pointer.position});
  return 1;
}

namespace {

// Takes the oldest message that passes; those skipped keep their place. Without remove the message
// stays queued, so the next call finds it again.
bool TakePosted(MessageQueueRecord* queue, const MessageFilter& filter, bool remove,
                QMSG* message) {
  for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
    // WM_QUIT passes every filter, so that a filtered loop still ends.
    if (it->message != WM_QUIT && !Matches(filter, it->window, it->message)) continue;
    *message = *it;
    if (remove) queue->posted.erase(it);
    return true;
  }
  return false;
}

// The one loop behind WinGetMsg and WinPeekMsg.
bool NextMessage(const MessageFilter& filter, bool wait, bool remove, QMSG* message) {
  WinCore& core = Core();
  std::unique_lock<std::mutex> guard(core.lock);
  MessageQueueRecord* queue = CurrentQueue();
  if (!queue) {
    SetLastError(WINERR_NO_MESSAGE_QUEUE);
    return false;
  }
  for (;;) {
    // Serving releases the lock, so the search starts over; posted messages are looked at only
    // when no send is left.
    if (ServeOneSent(queue, guard)) continue;
    if (TakePosted(queue, filter, remove, message)) return true;
    if (TakeDueTimer(queue, filter, remove, message)) return true;
    // No remove flag is passed: a paint request is not a queued message and lasts until the window
    // is validated.
    if (TakePaint(queue, filter, message)) return true;
    if (!wait) return false;
    WaitForWake(queue, NextTimerDue(queue), guard);
  }
}

}  // namespace

BOOL WinGetMsg(HAB, QMSG* message, HWND window, ULONG first, ULONG last) {
  if (!message) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  // A waiting call fails only when the thread has no queue. The message is then filled in as
  // WM_QUIT, so the caller never reads an unset one.
  if (!NextMessage(MessageFilter{window, first, last}, true, true, message)) {
    *message = QMSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
    return 0;
  }
  return message->message != WM_QUIT;
}

BOOL WinPeekMsg(HAB, QMSG* message, HWND window, ULONG first, ULONG last, ULONG options) {
  if (!message || (options != PM_REMOVE && options != PM_NOREMOVE)) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  return NextMessage(MessageFilter{window, first, last}, false, options == PM_REMOVE, message);
}

MRESULT WinDispatchMsg(HAB, const QMSG* message) {
  if (!message || !message->window) return 0;
  return CallProcedure(message->window, message->message, message->param1, message->param2);
}

MRESULT WinDefWindowProc(HWND window, ULONG message, MPARAM, MPARAM) {
  switch (message) {
    case WM_PAINT: {
      std::lock_guard<std::mutex> guard(Core().lock);
      // Clears this window's flag only, not its children's. Left set, it would make TakePaint
      // offer WM_PAINT again and again.
      if (WindowRecord* record = FindWindow(window)) record->invalid = false;
      return 0;
    }
    case WM_CLOSE:
      WinPostMsg(window, WM_QUIT, 0, 0);
      return 0;
    default:
      return 0;
  }
}

namespace {

// Tries attempt until it gives something other than ERROR_TIMEOUT or the timeout (real
// milliseconds) runs out, serving the messages sent to the calling thread meanwhile; the
// semaphore's waker wakes the thread whenever the attempt may succeed, so nothing polls.
template <class Attempt, class AddWaker, class RemoveWaker>
APIRET WaitServingMessages(ULONG timeout, Attempt attempt, AddWaker addWaker,
                           RemoveWaker removeWaker) {
  // A first try without waiting: a semaphore that is free at once needs no waker.
  APIRET result = attempt(0);
  if (result != ERROR_TIMEOUT || timeout == 0) return result;
  WinCore& core = Core();
  MessageQueueRecord* queue = nullptr;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    queue = CurrentQueue();
  }
  // Without a queue nothing can be sent to this thread: a plain wait does.
  if (!queue) return attempt(timeout);
  // Remembers the signal in a flag under the lock, so one that comes between an attempt and the
  // wait is not lost. The queue is looked up first because it may be gone by then.
  const SemaphoreWaker waker = [queue] {
    WinCore& core = Core();
    std::lock_guard<std::mutex> guard(core.lock);
    if (!core.queues.count(queue)) return;
    queue->semaphoreSignalled = true;
    WakeQueue(queue);
  };
  // Registered before the loop tries again; a signal after the first try is then caught either by
  // the next attempt or by the waker.
  if ((result = addWaker(&waker)) != NO_ERROR) return result;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    result = attempt(0);
    if (result != ERROR_TIMEOUT) break;
    int64_t deadline = -1;
    if (timeout != SEM_INDEFINITE_WAIT) {
      // Worked out anew on each pass, so time spent serving messages counts too: with a timeout of
      // 500 and 200 waited, the deadline lies 300 ms ahead. Once the time is used up, the last
      // ERROR_TIMEOUT is the result.
      const int64_t waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
      if (waited >= timeout) break;
      deadline = HostTime() + (timeout - waited);
    }
    std::unique_lock<std::mutex> guard(core.lock);
    if (!core.queues.count(queue)) break;
    if (ServeOneSent(queue, guard)) continue;
    // A signal arrived since the last attempt: it is used up and the semaphore tried again instead
    // of waiting.
    if (queue->semaphoreSignalled) {
      queue->semaphoreSignalled = false;
      continue;
    }
    WaitForWake(queue, deadline, guard);
  }
  // The waker is a local object registered by address, so it must be removed before this function
  // returns.
  removeWaker(&waker);
  return result;
}

}  // namespace

// A successful attempt already holds the mutex, so the loop stops there and does not request it
// again.
APIRET WinRequestMutexSem(HMTX mutex, ULONG timeout) {
  return WaitServingMessages(
      timeout, [mutex](ULONG wait) { return DosRequestMutexSem(mutex, wait); },
      [mutex](const SemaphoreWaker* waker) { return DosAddMutexSemWaker(mutex, waker); },
      [mutex](const SemaphoreWaker* waker) { return DosRemoveMutexSemWaker(mutex, waker); });
}

APIRET WinWaitEventSem(HEV event, ULONG timeout) {
  return WaitServingMessages(
      timeout, [event](ULONG wait) { return DosWaitEventSem(event, wait); },
      [event](const SemaphoreWaker* waker) { return DosAddEventSemWaker(event, waker); },
      [event](const SemaphoreWaker* waker) { return DosRemoveEventSemWaker(event, waker); });
}
