// The program itself: start-up, message loop and shut-down on whatever host the caller
// installed.
#pragma once

#include <array>
#include <string>

#include "app/clock.h"
#include "platform/dos/memory_failure.h"

// How a session differs from the viewer's own start (the defaults).
struct SessionOptions {
  // False: the built-in settings are used and nothing is read or written (exit code 0).
  bool configurationFile = true;
  // The clock's local time; null: the C library's.
  LocalTimeSource localTime;
  // The view the start-up worker composes, in degrees.
  std::array<float, 3> startupAngles{15.0f, -15.0f, 0.0f};
  // How running out of memory for a window's pixels or the render buffers is told before the
  // process ends with exit code 1; null: the memory error box.
  MemoryFailureReport memoryFailureReport = nullptr;
  // A model file shown at start instead of the clock; empty: none.
  std::string modelFile;
};

// Runs the whole program on the calling thread, which becomes the window thread; the caller
// has installed the host (WinSetHost). Returns the exit code: the result of writing the
// configuration (0 written, 1 not opened, 2 short). When the caller has blocked the end signals
// (platform/dos/end_signals.h), each of them ends the loop as a Yes to the close question
// does. Before it returns, every render cycle and
// worker has stopped for good, so that the caller may destroy the host and the process may end;
// when they cannot be stopped in time, the process ends here with that exit code. Once per
// process.
int QuorbMain(int argc, char** argv, const SessionOptions& options = {});
