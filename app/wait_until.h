// Waiting on the calling thread for a state another thread brings about, for the programs
// that play the viewer on the headless host (the snapshot program, the tests, the storm).
#pragma once

#include <chrono>
#include <functional>

// Waits for ready, looking each millisecond; false when the limit ran out first.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);
