/*
 * Takes the end signals synchronously on a thread of their own. Blocking and waiting use the same
 * set, and blocking must come first, because the watcher inherits its mask from the thread that
 * starts it.
 */
#include "platform/dos/end_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>

#include "platform/dos/threads.h"

namespace {

constexpr uint32_t WatcherStackSize = 64 * 1024;

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// Never ends: it waits for as long as the process lives.
void Watch(void* procedure) {
  const sigset_t set = EndSignals();
  for (;;) {
    const int taken = sigwaitinfo(&set, nullptr);
    if (taken > 0) {
      (*static_cast<void (**)(int)>(procedure))(taken);
    } else if (errno != EINTR) {
      return;
    }
  }
}

}  // namespace

void BlockEndSignals() {
  const sigset_t set = EndSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool EndSignalsBlocked() {
  sigset_t blocked;
  // With a null new set the call changes nothing and only reads the current mask.
  if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
  return sigismember(&blocked, SIGTERM) == 1 && sigismember(&blocked, SIGINT) == 1 &&
         sigismember(&blocked, SIGHUP) == 1;
}

bool WatchEndSignals(void (*procedure)(int signal)) {
  // Static, because the watcher reads it through its address long after this call has returned;
  // non-null also refuses a second watcher.
  static void (*watched)(int) = nullptr;
  if (!procedure || watched || !EndSignalsBlocked()) return false;
  watched = procedure;
  if (BeginThread(Watch, WatcherStackSize, &watched) >= 0) return true;
  // Cleared so that a later call may try again.
  watched = nullptr;
  return false;
}
