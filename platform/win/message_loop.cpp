#include "platform/win/message_loop.h"

#include <chrono>

#include "platform/dos/semaphores.h"
#include "platform/win/win_core.h"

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
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->param1 = param1;
  sent->param2 = param2;
  sent->sender = own;
  queue->sent.push_back(sent);
  WakeQueue(queue);
  while (!sent->done) {
    if (ServeOneSent(own, guard)) continue;
    if (own) {
      own->wakeUp.wait(guard);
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
  if (message != WM_QUIT && static_cast<LONG>(queue->posted.size()) >= queue->capacity) {
    SetLastError(WINERR_QUEUE_FULL);
    return 0;
  }
  Host& host = CurrentHost();
  PostLocked(queue, QMSG{window, message, param1, param2, static_cast<ULONG>(host.currentTime()),
                         host.pointerPosition()});
  return 1;
}

namespace {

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
    if (ServeOneSent(queue, guard)) continue;
    if (TakePosted(queue, filter, remove, message)) return true;
    if (TakeDueTimer(queue, filter, remove, message)) return true;
    if (TakePaint(queue, filter, message)) return true;
    if (!wait) return false;
    const int64_t deadline = NextTimerDue(queue);
    if (queue == core.hostQueue) {
      guard.unlock();
      CurrentHost().waitForInput(deadline);
      guard.lock();
    } else if (deadline < 0) {
      queue->wakeUp.wait(guard);
    } else {
      const int64_t left = deadline - CurrentHost().currentTime();
      if (left > 0) queue->wakeUp.wait_for(guard, std::chrono::milliseconds(left));
    }
  }
}

}  // namespace

BOOL WinGetMsg(HAB, QMSG* message, HWND window, ULONG first, ULONG last) {
  if (!message) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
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

APIRET WinRequestMutexSem(HMTX mutex, ULONG timeout) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const APIRET result = DosRequestMutexSem(mutex, 0);
    if (result != ERROR_TIMEOUT) return result;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (timeout != SEM_INDEFINITE_WAIT && waited.count() >= timeout) return ERROR_TIMEOUT;
    // Serve messages sent to this thread meanwhile, so that the owner of the mutex can
    // finish a send to us and release it.
    WinCore& core = Core();
    std::unique_lock<std::mutex> guard(core.lock);
    MessageQueueRecord* queue = CurrentQueue();
    if (!ServeOneSent(queue, guard)) {
      if (queue) {
        queue->wakeUp.wait_for(guard, std::chrono::milliseconds(1));
      } else {
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
}
