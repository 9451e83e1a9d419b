#include "geom/view_lock.h"

std::mutex& ViewLock() {
  // std::mutex is constant-initialised, so the lock is usable even from static constructors.
  static constinit std::mutex lock;
  return lock;
}
