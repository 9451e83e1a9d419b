/*
 * Gives a thread its anchor block and then its message queue, and takes them back in the reverse
 * order. Each record is held both in a thread-local slot and in a live set of the shared state,
 * and the sets decide whether a handle still counts. Creation and teardown run under the core
 * lock, and a record can be torn down only by its own thread.
 */
#include "platform/win/session.h"

#include "platform/win/win_core.h"

HAB WinInitialize(ULONG options) {
  if (options != 0) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return nullptr;
  }
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  AnchorBlockRecord*& anchor = ThreadAnchor();
  if (anchor && core.anchors.count(anchor)) return anchor;
  anchor = new AnchorBlockRecord{std::this_thread::get_id()};
  core.anchors.insert(anchor);
  return anchor;
}

BOOL WinTerminate(HAB hab) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!IsLiveAnchor(hab)) return 0;
  if (hab->thread != std::this_thread::get_id()) {
    SetLastError(WINERR_NOT_OWNER_THREAD);
    return 0;
  }
  if (CurrentQueue()) {
    SetLastError(WINERR_QUEUE_ALREADY_EXISTS);
    return 0;
  }
  core.anchors.erase(hab);
  delete hab;
  ThreadAnchor() = nullptr;
  return 1;
}

HMQ WinCreateMsgQueue(HAB hab, LONG size) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!IsLiveAnchor(hab)) return nullptr;
  if (hab->thread != std::this_thread::get_id()) {
    SetLastError(WINERR_NOT_OWNER_THREAD);
    return nullptr;
  }
  if (CurrentQueue()) {
    SetLastError(WINERR_QUEUE_ALREADY_EXISTS);
    return nullptr;
  }
  if (!core.host.load()) {
    SetLastError(WINERR_NO_HOST);
    return nullptr;
  }
  auto* queue = new MessageQueueRecord;
  queue->thread = std::this_thread::get_id();
  queue->capacity = size > 0 ? size : 64;
  core.queues.insert(queue);
  // WakeQueue compares against hostQueue to decide whether the host must be woken as well.
  if (queue->thread == core.hostThread) core.hostQueue = queue;
  ThreadQueue() = queue;
  return queue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  MessageQueueRecord* queue = FindQueue(hmq);
  if (!queue) return 0;
  if (queue->thread != std::this_thread::get_id()) {
    SetLastError(WINERR_NOT_OWNER_THREAD);
    return 0;
  }
  // Senders waiting on this queue get result 0 instead of waiting for ever.
  for (auto& sent : queue->sent) {
    // The result keeps its initial 0; done is set before the wake, so a woken sender finds its
    // wait over.
    sent->done = true;
    if (sent->sender && core.queues.count(sent->sender)) WakeQueue(sent->sender);
  }
  // Senders without a queue wait on this shared condition, so all of them wake and check their own
  // message.
  core.queuelessWakeUp.notify_all();
  for (WindowRecord* window : core.windows) {
    // Windows outlive the queue, so their pointers are cleared before the delete; WakeQueue
    // accepts the null.
    if (window->queue == queue) window->queue = nullptr;
  }
  core.queues.erase(queue);
  if (core.hostQueue == queue) core.hostQueue = nullptr;
  ThreadQueue() = nullptr;
  delete queue;
  return 1;
}

ULONG WinGetCurrentTime(HAB) { return static_cast<ULONG>(HostTime()); }
