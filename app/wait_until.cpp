/*
 * Polls ready before looking at the deadline, so a condition that already holds succeeds even with
 * a zero limit.
 */
#include "app/wait_until.h"

#include <thread>

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
