/*
 * Keeps the timers of all windows in one shared list and turns due ones into WM_TIMER messages.
 * Starting and stopping take the core lock, while the later functions expect their caller to hold
 * it. A timer is identified by window and id together and is served by the queue its window has at
 * that moment.
 */
#include "platform/win/timers.h"

#include <algorithm>

#include "platform/win/win_core.h"

ULONG WinStartTimer(HAB hab, HWND window, ULONG id, ULONG period) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!IsLiveAnchor(hab)) return 0;
  WindowRecord* record = FindWindow(window);
  if (!record) return 0;
  if (id == 0) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  period = std::max<ULONG>(period, 1);
  const int64_t due = HostTime() + period;
  auto found = std::find_if(core.timers.begin(), core.timers.end(),
                            [&](const TimerRecord& t) { return t.window == record && t.id == id; });
  if (found != core.timers.end()) {
    found->period = period;
    found->due = due;
  } else {
    core.timers.push_back(TimerRecord{record, id, period, due});
  }
  // A thread already asleep may be waiting for a later due time, so it is woken to look again.
  WakeQueue(record->queue);
  return id;
}

BOOL WinStopTimer(HAB hab, HWND window, ULONG id) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!IsLiveAnchor(hab)) return 0;
  WindowRecord* record = FindWindow(window);
  if (!record) return 0;
  auto found = std::find_if(core.timers.begin(), core.timers.end(),
                            [&](const TimerRecord& t) { return t.window == record && t.id == id; });
  if (found == core.timers.end()) {
    SetLastError(WINERR_TIMER_NOT_FOUND);
    return 0;
  }
  core.timers.erase(found);
  return 1;
}

bool TakeDueTimer(MessageQueueRecord* queue, const MessageFilter& filter, bool remove,
                  QMSG* message) {
  WinCore& core = Core();
  const int64_t now = HostTime();
  TimerRecord* earliest = nullptr;
  for (TimerRecord& timer : core.timers) {
    if (timer.window->queue != queue || timer.due > now) continue;
    if (!Matches(filter, timer.window, WM_TIMER)) continue;
    // The longest overdue timer goes first; on equal due times the earlier one in the list wins.
    if (!earliest || timer.due < earliest->due) earliest = &timer;
  }
  if (!earliest) return false;
  *message = QMSG{
      earliest->window,     WM_TIMER, static_cast<MPARAM>(earliest->id), 0, static_cast<ULONG>(now),
      core.pointer.position};
  // Counted from now, not from the old due time: a period of 100 due at 1000 but taken at 1350 is
  // next due at 1450. Without remove the timer stays due and is found again.
  if (remove) earliest->due = now + earliest->period;
  return true;
}

int64_t NextTimerDue(MessageQueueRecord* queue) {
  int64_t next = -1;
  for (const TimerRecord& timer : Core().timers) {
    if (timer.window->queue != queue) continue;
    // A negative next means none found yet. The result may already lie in the past when a timer is
    // overdue.
    if (next < 0 || timer.due < next) next = timer.due;
  }
  return next;
}

// Must run before the window record is freed, because the list holds plain pointers that the scans
// above follow.
void DropTimers(WindowRecord* window) {
  auto& timers = Core().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [window](const TimerRecord& t) { return t.window == window; }),
               timers.end());
}
