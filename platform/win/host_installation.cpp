// Installing and removing the host: WinSetHost of session.h.
#include "platform/win/session.h"

#include "platform/win/host_input.h"
#include "platform/win/message_box.h"
#include "platform/win/win_core.h"

namespace {

// Takes the host away: no call into it starts after this, and the ones in flight on other
// threads end first (under hostLock). Boxes that wait for it get MBID_ERROR.
void RemoveHostLocked(WinCore& core) {
  Host* old = core.host.load();
  if (!old) return;
  core.hostRemoving.store(true);
  core.host.store(nullptr);
  old->wake();  // a host thread waiting inside the host returns from it
  {
    std::unique_lock<std::mutex> guard(core.hostUseMutex);
    core.hostUseDone.wait(guard, [&] { return core.hostUsers.load() <= HostUsesOfThisThread(); });
  }
  core.hostRemoving.store(false);
  old->attach(nullptr);
  std::lock_guard<std::mutex> guard(core.lock);
  for (auto& [ticket, box] : core.boxes) {
    if (box.answered) continue;
    box.answered = true;
    box.answer = MBID_ERROR;
    if (box.asker && core.queues.count(box.asker)) PostLocked(box.asker, QMSG{});
  }
  core.queuelessWakeUp.notify_all();
  for (MessageQueueRecord* queue : core.queues) queue->wakeUp.notify_all();
}

}  // namespace

void WinSetHost(Host* host) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> install(core.hostLock);
  if (host && core.host.load() == host && core.hostThread == std::this_thread::get_id()) return;
  RemoveHostLocked(core);
  if (!host) return;
  host->attach(&CoreHostInput());
  const HostMetrics metrics = host->metrics();
  {
    std::lock_guard<std::mutex> guard(core.lock);
    core.metrics = metrics;
    core.hostThread = std::this_thread::get_id();
    core.hostQueue = CurrentQueue();
  }
  core.host.store(host);
}
